#include "scene/world_object.h"

#include <gtest/gtest.h>

#include <cmath>

#include "camera/angles.h"
#include "scene_test_support.h"

namespace {

using WorldObjectTest = SceneTest;

// Start and target both begin at the document's own position, so a new document has no distance to
// glide and a drag has a defined place to start from.
TEST_F(WorldObjectTest, NewDocumentStandsWhereItWasPutFacingTheCamera) {
    WorldObject document;
    document.initDocument(10, 10, 0, &camera, 0, false);
    EXPECT_EQ(document.scale, 3);
    EXPECT_EQ(document.x, 10);
    EXPECT_EQ(document.y, 10);
    EXPECT_EQ(document.z, 0);
    EXPECT_EQ(document.rotX, 0);
    EXPECT_EQ(document.rotY, 0);
    EXPECT_EQ(document.rotZ, 0);
    EXPECT_EQ(static_cast<int>(document.kind), 3);
    EXPECT_TRUE(document.facesCamera);
    EXPECT_FALSE(document.animating);
    EXPECT_FALSE(document.dragPending);
    EXPECT_FALSE(document.anchorPending);
    EXPECT_EQ(document.startX, 10);
    EXPECT_EQ(document.startZ, 0);
    EXPECT_EQ(document.targetX, 10);
    EXPECT_EQ(document.targetY, 10);
    EXPECT_EQ(document.targetZ, 0);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_FLOAT_EQ(document.baseColor[channel], 0.7f);
        EXPECT_FLOAT_EQ(document.tintColor[channel], 0.7f);
    }
    EXPECT_EQ(document.modelList, 0u) << "drawn from the shared square, with no list of its own";
}

// Untextured, head-on, under the frame's projection: the centre pixel is the drawn colour.
TEST_F(WorldObjectTest, IsDrawnInTheAverageOfBaseAndTint) {
    struct ColourCase {
        const char* what;
        bool setColours;
        float base[3], tint[3];
        int r, g, b;
    };
    // The expected bytes are the mean of base and tint times 255. As created, 0.7 gives 178.5, so
    // 179. For the selected case red is (0.9 + 1) / 2 = 0.95, so 242, and green is (0.9 + 0) / 2 =
    // 0.45, so 115. The comparison allows 2 either way for rounding.
    const ColourCase cases[] = {
        {"colours as created", false, {}, {}, 179, 179, 179},
        {"selected", true, {0.9f, 0.9f, 0.9f}, {1, 0, 0}, 242, 115, 115},
        {"dragged", true, {0.2f, 0.4f, 0.6f}, {0.7f, 0.7f, 0.5f}, 115, 140, 140},
    };
    // A yaw of 90 looks along +z, so a document 10 units ahead at the camera's own height covers
    // the centre pixel.
    placeCamera(camera, 0, 10, 0, 90, 0);
    for (const ColourCase& c : cases) {
        WorldObject* document = newDocument(&camera, 0, 10, 10);
        if (c.setColours)
            for (int channel = 0; channel < 3; ++channel) {
                document->baseColor[channel] = c.base[channel];
                document->tintColor[channel] = c.tint[channel];
            }
        scene.addObject(document);
        renderFrame();
        EXPECT_TRUE(pixelNear(readPixel(centreX(), centreY()), c.r, c.g, c.b, 2)) << c.what;
        // The next case puts its document in the same spot, so this one has to go first or both
        // would be drawn there.
        scene.deleteObject(document);
    }
}

// The expected angle depends only on where the camera stands around the document: 0 from the -z
// side, 90 from -x, 180 from +z and 270 from +x. The cases a hair off the line have an x
// difference that is tiny but not zero, where a quotient of the two differences becomes huge and
// its sign flips from one side to the other.
TEST_F(WorldObjectTest, FacingAngleTurnsTheFrontTowardTheCamera) {
    struct FacingCase {
        const char* what;
        float cameraX, cameraZ;
        float expected;
    };
    // The document stands at (2, 0, -3).
    const FacingCase cases[] = {
        {"in line in x, camera on the -z side", 2, -8, 0},
        {"in line in x, camera on the +z side", 2, 0, 180},
        {"a hair to +x, camera on the -z side", 2.0000005f, -8, 0},
        {"a hair to +x, camera on the +z side", 2.0000005f, 0, 180},
        {"a hair to -x, camera on the +z side", 1.9999995f, 0, 180},
        {"camera on the +x side", 7, -3, 270},
        {"camera on the -x side", -3, -3, 90},
        {"camera diagonally at -x, -z", -3, -8, 45},
    };
    WorldObject document;
    document.initDocument(2, 0, -3, &camera, 0, false);
    for (const FacingCase& c : cases) {
        // The camera's height of 20 and its yaw of 0 stay the same throughout, so neither its
        // height nor the way it looks may enter the angle.
        placeCamera(camera, c.cameraX, 20, c.cameraZ, 0, 0);
        // Angles a whole turn apart face the same way.
        float difference = std::remainder(document.facingAngle() - c.expected, 360.0f);
        // The remainder lies between -180 and 180, so an answer of -90 where 270 is expected
        // differs by -360 and counts as 0.
        EXPECT_NEAR(difference, 0, 1e-3) << c.what << ": " << document.facingAngle();
    }
}

// Green top row, red left half, blue right half below it: seen from anywhere
// around the document it must read the same way, not mirrored and not upside down.
TEST_F(WorldObjectTest, RenderedDocumentFacesTheCameraUnmirroredFromEverySide) {
    const Rgb green{0, 255, 0}, red{255, 0, 0}, blue{0, 0, 255};
    GLuint texture = makeTexture(4, 4, [&](int column, int row) {
        if (row == 0) return green;
        return column < 2 ? red : blue;
    });
    WorldObject* document = newDocument(&camera, 3, 10, -2, texture, true);
    // With base and tint both at 1 their average is white, so the texture's colours reach the
    // screen unchanged.
    for (int channel = 0; channel < 3; ++channel) document->baseColor[channel] = document->tintColor[channel] = 1;
    scene.addObject(document);

    for (float around : {0.0f, 50.0f, 90.0f, 130.0f, 200.0f, 270.0f, 290.0f}) {
        float a = radians(around);
        // The camera stands on a circle of radius 12 around the document, and the yaw is the
        // direction from it back to the centre. At 90 degrees the camera is at (3, 10, 10) and the
        // yaw is -90, looking along -z.
        float yaw = degrees(std::atan2(-std::sin(a), -std::cos(a)));
        placeCamera(camera, 3 + 12 * std::cos(a), 10, -2 + 12 * std::sin(a), yaw, 0);
        renderFrame();
        // Window rows count from the bottom here, so the two samples 30 below the centre fall in
        // the red and blue halves and the one 90 above it in the green row.
        EXPECT_TRUE(pixelNear(readPixel(centreX() - 50, centreY() - 30), 255, 0, 0, 3)) << "left, from " << around;
        EXPECT_TRUE(pixelNear(readPixel(centreX() + 50, centreY() - 30), 0, 0, 255, 3)) << "right, from " << around;
        EXPECT_TRUE(pixelNear(readPixel(centreX(), centreY() + 90), 0, 255, 0, 3)) << "top, from " << around;
    }
}

TEST_F(WorldObjectTest, GlideCoversATenthPerDrawingAndSnapsWithinPointTwo) {
    struct GlideCase {
        const char* what;
        float targetX, targetY, targetZ;
        float afterX, afterY, afterZ;
        bool stillGliding;
    };
    // The step is a tenth of the remaining distance, measured in space and not per axis: a target
    // at (0, 0.6, 0.8) is 1 away, so y and z advance by 0.06 and 0.08. At a distance of 0.2 the
    // document lands on the target and the glide ends, while 0.21 still moves by 0.021 and stays
    // on its way.
    const GlideCase cases[] = {
        {"distance 1 along x", 1, 0, 0, 0.1f, 0, 0, true},
        {"distance 1 in space", 0, 0.6f, 0.8f, 0, 0.06f, 0.08f, true},
        {"distance 0.2 snaps", 0.2f, 0, 0, 0.2f, 0, 0, false},
        {"distance 0.21 still glides", 0, 0, -0.21f, 0, 0, -0.021f, true},
    };
    applyFrameView();
    for (const GlideCase& c : cases) {
        WorldObject document;
        document.initDocument(0, 0, 0, &camera, 0, false);
        document.targetX = c.targetX;
        document.targetY = c.targetY;
        document.targetZ = c.targetZ;
        document.animating = true;
        document.draw();
        EXPECT_NEAR(document.x, c.afterX, 1e-6) << c.what;
        EXPECT_NEAR(document.y, c.afterY, 1e-6) << c.what;
        EXPECT_NEAR(document.z, c.afterZ, 1e-6) << c.what;
        EXPECT_EQ(document.animating, c.stillGliding) << c.what;
    }
}

TEST_F(WorldObjectTest, PointerGroundPointLiesUnderThePointer) {
    struct PointerCase {
        int sx, sy;
        float planeHeight;
    };
    const PointerCase cases[] = {
        {512, 384, 0}, {512, 100, 0}, {200, 250, 0}, {900, 50, 0}, {700, 300, 5}, {300, 150, 12},
    };
    applyFrameView();  // the camera as created: (0, 20, 40), looking along +x and 30 degrees down
    for (const PointerCase& c : cases) {
        WorldObject document;
        // The document's own height sets the plane on which the pointer's point is sought, so the
        // cases at 5 and 12 test planes above the ground but still below the eye.
        document.initDocument(0, c.planeHeight, 0, &camera, 0, false);
        double groundX = 0, groundZ = 0;
        ASSERT_TRUE(document.pointerGroundPoint(c.sx, c.sy, groundX, groundZ)) << c.sx << ", " << c.sy;
        // The method is an approximation (the ray's angle is taken as linear in
        // the row, the plane point's depth is borrowed from straight ahead):
        // over the lower half of the window it lands within 2 pixels across
        // and 5.1 up or down.
        WindowPoint back = toWindow(groundX, c.planeHeight, groundZ);
        // The allowed 3 and 7 pixels leave a little room above the errors given above. The row is
        // compared directly, since both values count from the bottom.
        EXPECT_NEAR(back.x, c.sx, 3) << c.sx << ", " << c.sy;
        EXPECT_NEAR(back.y, c.sy, 7) << c.sx << ", " << c.sy;
    }
}

TEST_F(WorldObjectTest, NoGroundPointWhenTheRayHeadsAway) {
    // With a pitch of 0 the middle row looks level from a height of 20. That row and those above
    // it never come down to the plane at 0, while one row lower the ray already descends and meets
    // it far away.
    placeCamera(camera, 0, 20, 40, 0, 0);
    applyFrameView();
    WorldObject document;
    document.initDocument(30, 0, 40, &camera, 0, false);
    double groundX = 0, groundZ = 0;
    for (int sy : {windowHeight() / 2, windowHeight() / 2 + 1, windowHeight() - 10})
        EXPECT_FALSE(document.pointerGroundPoint(512, sy, groundX, groundZ)) << sy;
    EXPECT_TRUE(document.pointerGroundPoint(512, windowHeight() / 2 - 1, groundX, groundZ));

    // A drag step toward such a point waits, and the document stays put.
    document.dragX = 512;
    document.dragY = windowHeight() - 10;
    document.dragPending = true;
    document.draw();
    // The step stays pending instead of being dropped, so a later drawing can still carry it out
    // once the pointer's ray meets the plane.
    EXPECT_TRUE(document.dragPending);
    EXPECT_EQ(document.x, 30);
    EXPECT_EQ(document.z, 40);
}

TEST_F(WorldObjectTest, AboveTheEyeTheRayMustClimbToReachTheObjectsPlane) {
    // A new collection's parent stands at 23, above an eye at 20.
    WorldObject document;
    document.initDocument(0, 23, 0, &camera, 0, false);
    double groundX = 0, groundZ = 0;

    placeCamera(camera, 0, 20, 40, -70, -30);
    applyFrameView();
    EXPECT_FALSE(document.pointerGroundPoint(512, windowHeight() / 2, groundX, groundZ))
        << "looking down never meets a plane above the eye";

    // The middle row follows the camera's pitch. Climbing at 10 degrees, the ray gains the 3 units
    // from the eye at 20 to the plane at 23 after about 17 units of ground, so a point exists.
    placeCamera(camera, 0, 20, 40, -70, 10);
    applyFrameView();
    ASSERT_TRUE(document.pointerGroundPoint(512, windowHeight() / 2, groundX, groundZ));
    WindowPoint back = toWindow(groundX, 23, groundZ);
    EXPECT_NEAR(back.x, 512, 3);
    EXPECT_NEAR(back.y, windowHeight() / 2, 7);
}

TEST_F(WorldObjectTest, RelativeDragBackToTheGrabPositionReturnsToTheStart) {
    applyFrameView();
    WorldObject document;
    document.initDocument(30, 0, 40, &camera, 0, false);
    document.grabX = 500;
    document.grabY = 200;
    document.startX = document.x;
    document.startZ = document.z;
    document.anchorPending = true;
    // The first drawing turns the grab position into the anchor that later relative steps are
    // measured from, so it has to happen before any of them.
    document.draw();
    ASSERT_FALSE(document.anchorPending);

    // Each drawing uses up the pending step, so both the flag and the relative mode are set again
    // for every move.
    auto dragTo = [&](int x, int y) {
        document.dragX = x;
        document.dragY = y;
        document.dragRelative = true;
        document.dragPending = true;
        document.draw();
        EXPECT_FALSE(document.dragPending);
    };
    dragTo(650, 120);
    // Without a real displacement here, the return to the start checked below would prove nothing.
    EXPECT_GT(std::hypot(document.x - 30, document.z - 40), 5) << "the drag moved it";
    EXPECT_EQ(document.y, 0);
    // This is the grab position itself, so the offset from the anchor is zero and the document is
    // back at (30, 40), whatever move came in between.
    dragTo(500, 200);
    EXPECT_NEAR(document.x, 30, 1e-4);
    EXPECT_NEAR(document.z, 40, 1e-4);
}

// Toward the horizon the plane point under the pointer runs off without
// bound: a drag goes no farther than the far plane, and never past the
// world's extent, which is as far as a kept arrangement reads.
TEST_F(WorldObjectTest, DragTowardTheHorizonStaysWithinTheFarPlaneAndTheWorld) {
    struct HorizonCase {
        float belowHorizon;  // degrees between the horizon and the ray through the pointer
        float startX;        // where the document stands
        double reach;        // the farthest it may go from there
    };
    const HorizonCase cases[] = {
        {0.001f, 0, 100000 + 100},  // the plane point 1.1 million away
        {0.005f, 0, 100000 + 100},
        {0.05f, 990000, 1000000 - 990000},  // 23,000 away, but the world ends first
    };
    // The pointer an eighth of the window above the centre, the camera
    // looking down by a little more than that.
    int pointerY = windowHeight() / 2 + windowHeight() / 8;
    for (const HorizonCase& c : cases) {
        float pitch = -45.0f * (pointerY - windowHeight() / 2) / windowHeight() - c.belowHorizon;
        placeCamera(camera, 0, 20, 40, 0, pitch);
        applyFrameView();
        WorldObject document;
        document.initDocument(c.startX, 0, 40, &camera, 0, false);
        document.grabX = 512;
        document.grabY = 40;  // near the bottom: a ground point close by
        document.startX = document.x;
        document.startZ = document.z;
        document.anchorPending = true;
        document.dragX = 512;
        document.dragY = pointerY;
        document.dragRelative = true;
        document.dragPending = true;
        document.draw();
        ASSERT_FALSE(document.dragPending) << c.belowHorizon;
        double moved = std::hypot(document.x - c.startX, document.z - 40.0);
        EXPECT_GT(moved, 1000) << "it went toward the horizon, " << c.belowHorizon << " below";
        EXPECT_LE(moved, c.reach) << c.belowHorizon << " below the horizon, from " << c.startX;
        EXPECT_LE(std::fabs(document.x), kWorldExtent);
        EXPECT_LE(std::fabs(document.z), kWorldExtent);
    }
}

TEST_F(WorldObjectTest, DeletingReleasesOnlyAnOwnedTexture) {
    for (bool owns : {true, false}) {
        GLuint texture = solidTexture({255, 255, 255});
        WorldObject* document = newDocument(&camera, 0, 0, 0, texture, owns);
        ASSERT_TRUE(glIsTexture(texture));
        scene.addObject(document);
        ASSERT_TRUE(scene.deleteObject(document));
        // The texture must be gone exactly when the document owned it. A borrowed one survives the
        // deletion, so the test has to release it itself.
        EXPECT_EQ(glIsTexture(texture) == GL_TRUE, !owns) << "owns " << owns;
        if (!owns) glDeleteTextures(1, &texture);
    }
}

}  // namespace
