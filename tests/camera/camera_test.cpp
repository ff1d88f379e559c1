/*
 * Checks how the camera moves, turns and sets up the view, mostly with tables of start values and
 * expected results. Each case builds a fresh Camera, overwrites the fields it cares about, makes
 * one call and compares the fields afterwards, so no case depends on an earlier one. Angles are in
 * degrees: yaw 0 looks along +x, yaw 90 along +z, and a negative pitch looks down. The last test
 * reads the matrix back from OpenGL, so it needs a current GL context.
 */
#include "camera/camera.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include "gl_test.h"
#include "scene/scene.h"
#include "scene/world_context.h"

using CameraTest = GlTest;

TEST_F(CameraTest, NewCameraLooksAlongXThirtyDegreesDown) {
    Camera camera;
    EXPECT_EQ(camera.x, 0);
    EXPECT_EQ(camera.y, 20);
    EXPECT_EQ(camera.z, 40);
    EXPECT_EQ(camera.yaw, 0);
    EXPECT_EQ(camera.pitch, -30);
    // The look-at point lies one unit from the eye along the view direction: at pitch -30, x is
    // cos 30 = 0.866 and y is 20 - sin 30 = 19.5.
    Point3 centre = camera.lookAtPoint();
    EXPECT_NEAR(centre.x, 0.866, 1e-3);
    EXPECT_NEAR(centre.y, 19.5, 1e-3);
    EXPECT_NEAR(centre.z, 40, 1e-5);
}

TEST_F(CameraTest, MovesStayInsideTheBox) {
    // One start pose, one move and the position it must end in. The move is a plain function
    // pointer, so the lambdas in the table cannot capture anything.
    struct MoveCase {
        const char* what;
        float x, y, z, yaw, pitch;
        void (*move)(Camera&);
        float expectX, expectY, expectZ;
    };
    // Each axis is limited on its own. In the ceiling case, 50 units at pitch 89 would end near y
    // 1049 and is cut to 1000, while x still gains 50 * cos 89 = 0.8726. The floor is 1.1, not 0,
    // so 5 - 10 ends there.
    const MoveCase cases[] = {
        {"forward past the x bound", 4990, 20, 0, 0, 0, [](Camera& c) { c.moveForward(100); }, 5000, 20, 0},
        {"forward down to the floor", 0, 5, 0, 0, -90, [](Camera& c) { c.moveForward(10); }, 0, 1.1f, 0},
        {"backward while looking down rises", 0, 20, 0, 0, -30, [](Camera& c) { c.moveBackward(2); }, -1.7320508f, 21,
         0},
        {"strafe right is horizontal", 0, 20, 0, 0, 60, [](Camera& c) { c.strafeRight(3); }, 0, 20, 3},
        {"strafe left is horizontal", 0, 20, 0, 0, -45, [](Camera& c) { c.strafeLeft(3); }, 0, 20, -3},
        {"forward past the -z bound", 0, 20, -4999, -90, 0, [](Camera& c) { c.moveForward(10); }, 0, 20, -5000},
        {"forward into the ceiling", 0, 999, 0, 0, 89, [](Camera& c) { c.moveForward(50); }, 0.8726f, 1000, 0},
    };
    for (const MoveCase& c : cases) {
        Camera camera;
        camera.x = c.x;
        camera.y = c.y;
        camera.z = c.z;
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        c.move(camera);
        EXPECT_NEAR(camera.x, c.expectX, 1e-3) << c.what;
        EXPECT_NEAR(camera.y, c.expectY, 1e-3) << c.what;
        EXPECT_NEAR(camera.z, c.expectZ, 1e-3) << c.what;
        // Compared exactly, unlike the position: a move may not leave even a rounding error in the
        // angles, or repeated moves would slowly turn the camera.
        EXPECT_EQ(camera.yaw, c.yaw) << c.what << ": the yaw is put back";
        EXPECT_EQ(camera.pitch, c.pitch) << c.what << ": the pitch is put back";
    }
}

TEST_F(CameraTest, YawWrapsToTheOppositeBoundPlusTheDelta) {
    struct YawCase {
        float start, delta, expected;
    };
    // A sum that reaches or passes 180 restarts at -180 plus the whole delta, so the overshoot is
    // not carried over: 179 + 2 gives -178, not -179. Landing exactly on the bound wraps too, as
    // 170 + 10 gives -170.
    const YawCase cases[] = {{179, 2, -178}, {-179, -2, 178}, {0, 10, 10}, {170, 10, -170}, {-170, -10, 170},
                             {90, -70, 20}};
    for (const YawCase& c : cases) {
        Camera camera;
        camera.yaw = c.start;
        camera.addYaw(c.delta);
        EXPECT_FLOAT_EQ(camera.yaw, c.expected) << "from " << c.start << " by " << c.delta;
    }
}

TEST_F(CameraTest, PointerTurnFollowsTheDistanceFromTheCentre) {
    int w = windowWidth();
    int h = windowHeight();
    struct TurnCase {
        const char* what;
        int px, py;
        float startPitch;
        float expectYaw, expectPitch;
    };
    // At the top or bottom edge the pitch changes by the field of view times the turn speed, 45 *
    // 0.05 = 2.25 degrees. The sideways step is scaled by height over width, so an 800 by 600
    // window would give 1.6875.
    const float topPitchStep = 45 * 0.05f;
    const float rightYawStep = 45.0f * h / w * 0.05f;
    // In the last case 88 + 2.25 = 90.25 exceeds 89.8. The pitch then stays at 88 instead of
    // moving up to the limit, and the call still returns true.
    const TurnCase cases[] = {
        {"centre", w / 2, h / 2, 0, 0, 0},
        {"top edge", w / 2, 0, 0, 0, topPitchStep},
        {"bottom edge", w / 2, h, 0, 0, -topPitchStep},
        {"right edge", w, h / 2, 0, rightYawStep, 0},
        {"left edge", 0, h / 2, 0, -rightYawStep, 0},
        {"a turn past 89.8 is refused", w / 2, 0, 88, 0, 88},
    };
    for (const TurnCase& c : cases) {
        Camera camera;
        camera.fieldOfView = 45;
        camera.turnSpeed = 0.05f;
        camera.pitch = c.startPitch;
        EXPECT_TRUE(camera.turnTowardPointer(c.px, c.py)) << c.what;
        EXPECT_NEAR(camera.yaw, c.expectYaw, 1e-4) << c.what;
        EXPECT_NEAR(camera.pitch, c.expectPitch, 1e-4) << c.what;
    }
}

// A newly built camera has no usable field of view, so the turn reports false and changes nothing.
// The pointer is put in a corner, where an accepted turn would alter both angles.
TEST_F(CameraTest, PointerTurnNeedsAFieldOfView) {
    Camera camera;
    EXPECT_FALSE(camera.turnTowardPointer(0, 0));
    EXPECT_EQ(camera.yaw, 0);
    EXPECT_EQ(camera.pitch, -30);
}

TEST_F(CameraTest, ContextMovesByDirectionCode) {
    struct CodeCase {
        CameraMove code;
        float distance;
        float expectX, expectY, expectZ;
    };
    // Level camera at the origin, looking along +x.
    const CodeCase cases[] = {
        {CameraMove::Rise, 5, 0, 25, 0},          {CameraMove::Sink, 50, 0, 1.1f, 0},
        {CameraMove::StrafeLeft, 2, 0, 20, -2},   {CameraMove::StrafeRight, 2, 0, 20, 2},
        {CameraMove::Forward, 1.5f, 1.5f, 20, 0}, {CameraMove::Backward, 1.5f, -1.5f, 20, 0},
    };
    for (const CodeCase& c : cases) {
        Camera camera;
        camera.z = 0;
        camera.pitch = 0;
        // The first member is null, so these moves have to work with the camera alone.
        WorldContext context{nullptr, &camera};
        context.moveCamera(static_cast<int>(c.code), c.distance);
        EXPECT_NEAR(camera.x, c.expectX, 1e-4) << static_cast<int>(c.code);
        EXPECT_NEAR(camera.y, c.expectY, 1e-4) << static_cast<int>(c.code);
        EXPECT_NEAR(camera.z, c.expectZ, 1e-4) << static_cast<int>(c.code);
    }
    Camera camera;
    WorldContext context{nullptr, &camera};
    // Codes that name no move must be ignored. A distance of 10 makes it obvious if one were
    // mapped to some direction after all.
    context.moveCamera(6, 10);
    context.moveCamera(-1, 10);
    EXPECT_EQ(camera.x, 0);
    EXPECT_EQ(camera.y, 20);
    EXPECT_EQ(camera.z, 40);
}

TEST_F(CameraTest, ViewTransformLooksFromTheEyeTowardTheCentre) {
    Camera camera;
    camera.x = 10;
    camera.y = 5;
    camera.z = -3;
    camera.yaw = 90;
    camera.pitch = 0;
    glMatrixMode(GL_MODELVIEW);
    // Starting from the identity leaves only the camera's own transform in the matrix that is read
    // back.
    glLoadIdentity();
    camera.applyView();
    // OpenGL returns the matrix column by column, so the first row is m[0], m[4], m[8] and m[12],
    // and m[10] tells how world z maps to view z.
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The eye goes to the origin, and +z (yaw 90) becomes the view axis -z.
    double eyeX = m[0] * 10 + m[4] * 5 + m[8] * -3 + m[12];
    double eyeY = m[1] * 10 + m[5] * 5 + m[9] * -3 + m[13];
    double eyeZ = m[2] * 10 + m[6] * 5 + m[10] * -3 + m[14];
    EXPECT_NEAR(eyeX, 0, 1e-4);
    EXPECT_NEAR(eyeY, 0, 1e-4);
    EXPECT_NEAR(eyeZ, 0, 1e-4);
    EXPECT_NEAR(m[10], -1, 1e-5);
}
