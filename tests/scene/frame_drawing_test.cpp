// The frame's drawing of the objects against the landed drawing kept in
// bench/ (immediate-mode quads, per-object toggles, every object drawn): the
// same pixels, the same per-frame updates for objects out of view, and a pick
// that leaves the pointer-based updates to the frame's own drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "landed_drawing.h"
#include "run_folder.h"
#include "scene/collection.h"
#include "scene_test_support.h"

namespace {

// A small deterministic spread of numbers in [0, 1).
struct Spread {
    uint32_t state = 12345;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

struct FrameDrawingTest : SceneTest {
    std::vector<GLuint> textures;
    Collection* collection = nullptr;

    ~FrameDrawingTest() override {
        delete collection;
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }

    GLuint stripes(int seed) {
        textures.push_back(makeTexture(8, 8, [seed](int column, int row) {
            return Rgb{static_cast<unsigned char>(40 * ((column + seed) % 6)), static_cast<unsigned char>(30 * row),
                       static_cast<unsigned char>(255 - 20 * column)};
        }));
        return textures.back();
    }

    // The model, hundreds of documents all around the camera, near and far,
    // high and low, across the edges of every view below, some tinted and
    // scaled, and a collection whose children are drawn twice.
    void buildWorld() {
        {
            WorkingDirectory runFolder(ORRELAN_WORLD_DATA);
            auto* model = new WorldObject;
            model->initModel(30, 0.1f, -20, &camera);
            scene.addObject(model);
        }
        GLuint images[3] = {stripes(0), stripes(1), stripes(2)};
        Spread spread;
        for (int i = 0; i < 400; ++i) {
            float angle = spread.next() * 6.2831853f, distance = 5 + spread.next() * 120;
            WorldObject* document = newDocument(&camera, distance * std::cos(angle), spread.next() * 60 - 10,
                                                distance * std::sin(angle), images[i % 3]);
            document->scale = 1 + spread.next() * 8;
            if (i % 4 == 0) document->tintColor[0] = 1, document->tintColor[1] = document->tintColor[2] = 0;
            scene.addObject(document);
        }
        WorldObject* parent = newDocument(&camera, -20, 15, 30, images[0]);
        scene.addObject(parent);
        collection = new Collection(parent);
        for (int i = 0; i < 12; ++i) collection->addChild(newDocument(&camera, -30 + 4 * i, 8, 35 + i, images[1]));
        scene.registerCollection(collection);
    }

    std::vector<unsigned char> screen() { return readRegion(0, 0, windowWidth(), windowHeight()).rgba; }

    std::vector<unsigned char> landedFrame() {
        clearTo(0, 0, 0);
        applyFrameView();
        glPolygonMode(GL_BACK, GL_LINE);
        landed::renderScene(scene, false);
        glPolygonMode(GL_BACK, GL_FILL);
        return screen();
    }

    // The frame as drawn now against the landed drawing, byte for byte.
    void expectTheLandedPixels(const char* what) {
        std::vector<unsigned char> expected = landedFrame();
        renderFrame();
        std::vector<unsigned char> actual = screen();
        size_t differing = 0;
        for (size_t i = 0; i < actual.size(); ++i) {
            if (actual[i] != expected[i] && differing < 5)
                ADD_FAILURE() << what << ": differs at " << (i / 4) % windowWidth() << ", "
                              << (i / 4) / windowWidth() << " channel " << i % 4 << ": " << int(actual[i])
                              << " instead of " << int(expected[i]);
            differing += actual[i] != expected[i];
        }
        EXPECT_EQ(differing, 0u) << what;
    }
};

struct Pose {
    const char* what;
    float x, y, z, yaw, pitch;
};

TEST_F(FrameDrawingTest, DrawsThePixelsTheLandedDrawingDrew) {
    scene.groundTexture = stripes(3);
    buildWorld();
    const Pose poses[] = {
        {"start", 0, 20, 40, -70, 0}, {"down", 0, 30, 0, 10, -89}, {"up", 5, 2, 5, 100, 60},
        {"among them", 10, 12, -10, 200, -15}, {"from afar", -150, 40, 20, 5, -10}, {"low", 0, 1, 0, 45, 0},
    };
    for (const Pose& pose : poses) {
        placeCamera(camera, pose.x, pose.y, pose.z, pose.yaw, pose.pitch);
        // The ground's origin where it settles under this camera, so that
        // both drawings see the same ground.
        scene.groundOffsetX = std::trunc(pose.x / scene.groundStep) * scene.groundStep;
        scene.groundOffsetZ = std::trunc(pose.z / scene.groundStep) * scene.groundStep;
        expectTheLandedPixels(pose.what);
    }
}

// A large document close by, off to the side, its centre above (or below)
// the view by a little more than half its side: only a corner of it reaches
// in, since it stands upright and turned toward the camera, not toward the
// view. That corner is drawn, and so is the shadow, whichever way the
// camera looks. One at a time, so none hides another.
TEST_F(FrameDrawingTest, ACornerReachingInFromBeyondTheViewIsDrawn) {
    GLuint image = stripes(4);
    const Pose poses[] = {{"level", 0, 20, 0, 30, 0}, {"looking down", 0, 30, 0, -40, -55},
                          {"looking up", 0, 3, 0, 120, 40}};
    const double halfHeight = 22.5 * 3.14159265358979 / 180;
    const double tanHalfWidth = std::tan(halfHeight) * windowWidth() / windowHeight();
    const float distance = 10;
    for (const Pose& pose : poses) {
        placeCamera(camera, pose.x, pose.y, pose.z, pose.yaw, pose.pitch);
        Point3 d = camera.viewDirection();
        // The view's right and up directions.
        double rx = -d.z, rz = d.x, length = std::hypot(rx, rz);
        rx /= length, rz /= length;
        double ux = -rz * d.y, uy = rz * d.x - rx * d.z, uz = rx * d.y;
        for (int side = 0; side < 4; ++side)
            for (double beyond : {0.52, 0.53, 0.54, 0.55, 0.56, 0.57}) {
                // The centre `beyond` sides away from the top or bottom plane.
                double angle = halfHeight + std::asin(beyond);
                double v = (side / 2 ? 1 : -1) * std::tan(angle), h = (side % 2 ? 0.9 : -0.9) * tanHalfWidth;
                double along = distance / std::sqrt(1 + v * v);
                WorldObject* document = newDocument(
                    &camera, static_cast<float>(camera.x + along * (d.x + h * rx + v * ux)),
                    static_cast<float>(camera.y + along * (d.y + v * uy)),
                    static_cast<float>(camera.z + along * (d.z + h * rz + v * uz)), image);
                document->scale = distance;
                scene.addObject(document);
                expectTheLandedPixels((std::string(pose.what) + ", side " + std::to_string(side) + ", beyond " +
                                       std::to_string(beyond)).c_str());
                scene.deleteObject(document);
            }
    }
}

// Objects out of view are not drawn, yet they glide and follow the pointer
// exactly as the landed drawing moved them, frame after frame.
TEST_F(FrameDrawingTest, ObjectsOutOfViewMoveAsWhenTheyWereDrawn) {
    Scene reference(&camera);
    placeCamera(camera, 0, 20, 0, 0, -20);
    struct Mover {
        const char* what;
        float x, y, z;
        bool glides, placed;
    };
    const Mover movers[] = {
        {"gliding behind", -40, 3, 0, true, false},  {"placed from behind", -60, 3, 10, false, true},
        {"gliding in view", 40, 3, 0, true, false},   {"placed from above the view", 20, 200, 0, false, true},
    };
    for (Scene* world : {&scene, &reference})
        for (const Mover& mover : movers) {
            WorldObject* object = newDocument(&camera, mover.x, mover.y, mover.z);
            if (mover.glides) {
                object->targetX = mover.x + 30;
                object->targetZ = mover.z + 17;
                object->animating = true;
            }
            world->addObject(object);
        }
    for (int frame = 0; frame < 5; ++frame) {
        for (Scene* world : {&scene, &reference})
            for (size_t i = 0; i < world->objects.size(); ++i)
                if (movers[i].placed) world->objects[i]->placeUnderPointer(300 + 40 * frame, 600);
        renderFrame();
        clearTo(0, 0, 0);
        applyFrameView();
        landed::renderScene(reference, false);
        for (size_t i = 0; i < scene.objects.size(); ++i) {
            EXPECT_EQ(scene.objects[i]->x, reference.objects[i]->x) << movers[i].what << ", frame " << frame;
            EXPECT_EQ(scene.objects[i]->z, reference.objects[i]->z) << movers[i].what << ", frame " << frame;
        }
    }
}

// A pick served in the frame uses its own matrices; placing under the
// pointer and the grab anchor wait for the frame's drawing and come out as
// in a frame without a pick. The glide still takes its extra step.
TEST_F(FrameDrawingTest, APickLeavesPointerUpdatesToTheFrame) {
    struct PickCase {
        const char* what;
        bool rectangle;
        int x, y, endX, endY;
    };
    const PickCase picks[] = {
        {"no pick", false, 0, 0, 0, 0},
        {"1-pixel pick at (50, 50)", false, 50, 50, 0, 0},
        {"rectangle in a corner", true, 900, 700, 1000, 760},
    };
    placeCamera(camera, 0, 20, 40, -70, 0);
    double placedX = 0, placedZ = 0, anchorX = 0, anchorZ = 0;
    for (const PickCase& pick : picks) {
        Scene world(&camera);
        WorldObject* placed = newDocument(&camera, 0, 3, 0);
        WorldObject* grabbed = newDocument(&camera, 10, 3, 5);
        WorldObject* gliding = newDocument(&camera, 0, 3, 20);
        for (WorldObject* object : {placed, grabbed, gliding}) world.addObject(object);
        placed->placeUnderPointer(512, 576);
        grabbed->grabX = 400;
        grabbed->grabY = 200;
        grabbed->anchorPending = true;
        gliding->targetX = 1;
        gliding->animating = true;
        bool picking = pick.x != 0;
        world.pickRequested = picking;
        world.rectanglePick = pick.rectangle;
        world.pickX = pick.x;
        world.pickY = pick.y;
        world.pickSize = 1;
        world.pickEndX = pick.endX;
        world.pickEndY = pick.endY;
        clearTo(0, 0, 0);
        applyFrameView();
        world.render();
        EXPECT_FALSE(placed->dragPending) << pick.what;
        EXPECT_FALSE(grabbed->anchorPending) << pick.what;
        if (!picking) {
            placedX = placed->x, placedZ = placed->z, anchorX = grabbed->anchorX, anchorZ = grabbed->anchorZ;
        } else {
            EXPECT_EQ(placed->x, placedX) << pick.what;
            EXPECT_EQ(placed->z, placedZ) << pick.what;
            EXPECT_EQ(grabbed->anchorX, anchorX) << pick.what;
            EXPECT_EQ(grabbed->anchorZ, anchorZ) << pick.what;
        }
        float steps = picking ? 2 : 1;
        EXPECT_NEAR(gliding->x, 1 - std::pow(0.9f, steps), 1e-6) << pick.what << ": a glide step per drawing";
    }
}

}  // namespace

// The untextured sky is painted by the frame's clear instead of its six
// faces: every byte of the screen as the faces drew it over a black clear,
// from poses that look along, between and straight at the faces' edges.
TEST_F(FrameDrawingTest, TheFlatSkyPaintedByTheClearShowsTheBytesOfItsSixFaces) {
    scene.groundTexture = stripes(3);
    buildWorld();
    const Pose poses[] = {
        {"start", 0, 20, 40, -70, 0},     {"straight down", 0, 30, 0, 10, -89.7f}, {"straight up", 5, 2, 5, 100, 89.7f},
        {"into a corner", 10, 12, -10, 45, 35}, {"along an edge", -150, 40, 20, 0, 0},  {"low, at the ground", 0, 1, 0, 135, -2},
    };
    for (const Pose& pose : poses) {
        placeCamera(camera, pose.x, pose.y, pose.z, pose.yaw, pose.pitch);
        scene.groundOffsetX = std::trunc(pose.x / scene.groundStep) * scene.groundStep;
        scene.groundOffsetZ = std::trunc(pose.z / scene.groundStep) * scene.groundStep;
        renderFrame();  // over a black clear: the six faces
        std::vector<unsigned char> faces = screen();

        clearTo(0.2f, 0.5f, 0.1f);  // anything the clear below must paint over
        scene.clearBehindSky(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_TRUE(scene.skyCleared) << pose.what;
        applyFrameView();
        glPolygonMode(GL_BACK, GL_LINE);
        scene.render();
        glPolygonMode(GL_BACK, GL_FILL);
        EXPECT_FALSE(scene.skyCleared) << pose.what << ": the next sky box draws its faces unless cleared again";
        std::vector<unsigned char> cleared = screen();
        size_t differing = 0;
        for (size_t i = 0; i < cleared.size(); ++i) differing += cleared[i] != faces[i];
        EXPECT_EQ(differing, 0u) << pose.what;
    }
    // With its images the sky is drawn face by face over black.
    scene.skyTextured = true;
    scene.clearBehindSky(GL_DEPTH_BUFFER_BIT);
    EXPECT_FALSE(scene.skyCleared);
    EXPECT_TRUE(pixelNear(readPixel(5, 5), 0, 0, 0, 0));
}
