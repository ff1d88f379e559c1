/*
 * Draws frames through the scene and reads pixels back to check the sky, the ground, shadows,
 * collection links and the OpenGL state a frame leaves behind. Each test sets scene fields and the
 * shared camera, draws either a whole frame or a single part, then compares colours or scene
 * values. Expected colours are worked out from the image colour, a factor of 0.93 and the ground's
 * alpha, so a change to any of these shifts the numbers in several tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "scene/collection.h"
#include "scene_test_support.h"

namespace {

// Owns the texture names it makes, while the scene fields just hold copies of them. This
// destructor body runs before SceneTest's, so the names are deleted before the base fixture is
// torn down.
struct RenderTest : SceneTest {
    std::vector<GLuint> textures;

    ~RenderTest() override {
        if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }
    GLuint solid(Rgb colour) {
        textures.push_back(solidTexture(colour));
        return textures.back();
    }
    // With one image on all six faces, the sky's colour does not depend on where the camera looks.
    void skyAllOf(Rgb colour) {
        GLuint texture = solid(colour);
        scene.skyPosX = scene.skyNegX = scene.skyPosY = scene.skyNegY = scene.skyPosZ = scene.skyNegZ = texture;
        scene.skyTextured = true;
    }
};

// Grey has equal channels and fails both comparisons, so the sky and an untinted ground never
// count as blue.
bool blueish(const Pixel& p) { return p.b - p.r > 50 && p.b - p.g > 50; }

// Looking up from above the ground nothing but sky is in view.
TEST_F(RenderTest, UntexturedSkyIsFlatLightGrey) {
    // The faces get red images so that a sky wrongly drawn with them would show up as red instead
    // of grey.
    scene.skyPosX = scene.skyNegX = scene.skyPosY = scene.skyNegY = scene.skyPosZ = scene.skyNegZ =
        solid({255, 0, 0});
    for (float yaw : {0.0f, 90.0f, 180.0f, -90.0f, 37.0f}) {
        // With a vertical view of 45 degrees, a pitch of 30 puts the bottom row about 7.5 degrees
        // above the horizon, which keeps the ground out.
        placeCamera(camera, 120, 20, -300, yaw, 30);
        renderFrame();
        Region screen = readRegion(0, 0, windowWidth(), windowHeight());
        for (int y = 0; y < windowHeight(); y += 37)
            for (int x = 0; x < windowWidth(); x += 37)
                ASSERT_TRUE(pixelNear(screen.at(x, y), 237, 237, 237, 1)) << "yaw " << yaw << " at " << x << ", " << y;
    }
}

// The +z image lies on the z = -1 face and the -z image on z = +1.
TEST_F(RenderTest, TexturedSkyShowsEachImageOnItsFace) {
    scene.skyPosX = solid({255, 0, 0});
    scene.skyNegX = solid({0, 255, 0});
    scene.skyPosY = solid({0, 0, 255});
    scene.skyNegY = solid({255, 255, 0});
    scene.skyPosZ = solid({255, 0, 255});
    scene.skyNegZ = solid({0, 255, 255});
    struct Look {
        const char* what;
        float yaw, pitch;
        int r, g, b;
    };
    // A full channel comes out as 255 * 0.93, about 237. Each face has its own colour, so two
    // swapped images fail.
    const Look looks[] = {
        {"along +x", 0, 0, 237, 0, 0},     {"along -x", 180, 0, 0, 237, 0},    {"up", 0, 89, 0, 0, 237},
        {"down", 0, -89, 237, 237, 0},     {"along +z", 90, 0, 0, 237, 237},   {"along -z", -90, 0, 237, 0, 237},
    };
    for (const Look& look : looks) {
        // Standing far from the origin shows that the sky is centred on the camera and not on the
        // world.
        placeCamera(camera, 500, 40, -700, look.yaw, look.pitch);
        for (bool textured : {false, true}) {
            scene.skyTextured = textured;
            // The sky is drawn by itself over black: a whole frame would lay the ground over it in
            // the downward look, and a face left undrawn stays black.
            clearTo(0, 0, 0);
            applyFrameView();
            scene.drawSkyBox();
            for (int dx : {-150, 0, 150})
                for (int dy : {-150, 0, 150}) {
                    Pixel p = readPixel(centreX() + dx, centreY() + dy);
                    if (textured)
                        EXPECT_TRUE(pixelNear(p, look.r, look.g, look.b, 1)) << look.what;
                    else
                        EXPECT_TRUE(pixelNear(p, 237, 237, 237, 1)) << look.what << ", untextured";
                }
        }
        EXPECT_EQ(camera.x, 500) << "the camera record is left alone";
        EXPECT_EQ(camera.yaw, look.yaw);
        EXPECT_EQ(camera.pitch, look.pitch);
    }
}

// Over a pure blue sky the ground's red channel is its alpha times 0.93; the
// red ground image takes the green out only where it is used.
TEST_F(RenderTest, GroundIsMoreOpaqueTextured) {
    skyAllOf({0, 0, 255});
    scene.groundTexture = solid({255, 0, 0});
    placeCamera(camera, 0, 20, 40, 0, -10);
    for (bool textured : {true, false}) {
        scene.groundTextured = textured;
        renderFrame();
        // At pitch -10 the top row looks about 12 degrees above the horizon, so it shows bare sky;
        // row 150 lies well below it, on the ground.
        Pixel sky = readPixel(centreX(), windowHeight() - 5);
        ASSERT_TRUE(pixelNear(sky, 0, 0, 237, 1));
        Pixel ground = readPixel(centreX(), 150);
        EXPECT_NEAR(ground.r / (0.93 * 255), textured ? 0.7 : 0.5, 0.01) << "textured " << textured;
        EXPECT_EQ(ground.g, textured ? 0 : ground.r) << "textured " << textured;
        // The red image adds no blue, so 0.3 of the sky's 237 is left, about 71. The untextured
        // ground adds as much blue as it covers: 0.5 * 237 + 0.5 * 237 = 237.
        EXPECT_NEAR(ground.b, textured ? 0.3 * 237 : 237, 1) << "blue shows through, textured " << textured;
    }
}

TEST_F(RenderTest, GroundIsShadedOnlyWhenLit) {
    skyAllOf({0, 0, 255});
    scene.groundTexture = solid({255, 255, 255});
    placeCamera(camera, 0, 20, 40, 30, -20);
    scene.groundLit = false;
    renderFrame();
    Pixel flat = readPixel(centreX(), 200);
    Pixel flatElsewhere = readPixel(100, 50);
    // White at alpha 0.7 gives 0.7 * 0.93 * 255, about 166, in red and green. Two distant points
    // must agree, as unlit ground has no shading.
    EXPECT_TRUE(pixelNear(flat, 166, 166, 237, 1));
    EXPECT_TRUE(pixelNear(flatElsewhere, 166, 166, 237, 1));

    scene.groundLit = true;
    renderFrame();
    Pixel lit = readPixel(centreX(), 200);
    // The difference may go either way, so its size is tested, with a margin well above rounding.
    EXPECT_GT(std::abs(lit.r - flat.r), 8) << "lit " << lit.r << " flat " << flat.r;
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(RenderTest, GroundOriginFollowsTheCameraInWholeSteps) {
    struct FollowCase {
        float cameraX, cameraZ;
        float offsetX, offsetZ;
    };
    // A draw moves the origin by at most one step of 30 on each axis, once the camera is a full
    // step away: 29.9 stays at 0, 30 moves, and 45 gives 30.
    const FollowCase cases[] = {
        {29.9f, 0, 0, 0}, {30, 0, 30, 0}, {-30, 0, -30, 0}, {0, 30, 0, 30}, {-29.9f, -30, 0, -30}, {45, 45, 30, 30},
    };
    for (const FollowCase& c : cases) {
        // The offset carries over from one draw to the next, so each case has to start from zero.
        scene.groundOffsetX = scene.groundOffsetZ = 0;
        placeCamera(camera, c.cameraX, 20, c.cameraZ, 0, -30);
        applyFrameView();
        scene.drawGround();
        EXPECT_EQ(scene.groundOffsetX, c.offsetX) << c.cameraX << ", " << c.cameraZ;
        EXPECT_EQ(scene.groundOffsetZ, c.offsetZ) << c.cameraX << ", " << c.cameraZ;
    }

    scene.groundOffsetX = scene.groundOffsetZ = 0;
    placeCamera(camera, 100, 20, 0, 0, -30);
    // From 100 the origin needs three frames to catch up, then rests at 90 because the remaining
    // 10 is less than a step.
    for (float expected : {30.0f, 60.0f, 90.0f, 90.0f}) {
        renderFrame();
        EXPECT_EQ(scene.groundOffsetX, expected);
        EXPECT_EQ(scene.groundOffsetZ, 0);
    }
}

// The document is far above the view; only its shadow is on screen.
TEST_F(RenderTest, ObjectHighUpCastsItsShadowOnTheGroundBelow) {
    scene.groundTextured = false;
    const float x = 4, z = 2;
    scene.addObject(newDocument(&camera, x, 50, z));
    // Looking down at 45 degrees from 30 up and 30 back aims the view's centre at the ground point
    // right below the document.
    placeCamera(camera, x, 30, z - 30, 90, -45);
    renderFrame();
    auto groundPixel = [](double gx, double gz) {
        WindowPoint at = toWindow(gx, 0, gz);
        return readPixel(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    // Half-black at its centre over the grey sky, then the half-translucent
    // ground over it: about 178.
    Pixel under = groundPixel(x, z);
    // Without a shadow this would read 237; with the shadow drawn over the ground, about 118.
    EXPECT_LT(under.r, 200) << "darker than the bare ground";
    EXPECT_GE(under.r, 175) << "the ground lies over the shadow";
    EXPECT_TRUE(pixelNear(under, under.r, under.r, under.r, 1)) << "a grey shadow";
    for (auto offset : {std::make_pair(5, 0), std::make_pair(-5, 0), std::make_pair(0, 5), std::make_pair(0, -5)})
        EXPECT_TRUE(pixelNear(groundPixel(x + offset.first, z + offset.second), 237, 237, 237, 1))
            << "bare ground " << offset.first << ", " << offset.second << " away";
}

TEST_F(RenderTest, CollectionLinksAreDashedAndNewChildrenJoinTheNextFrame) {
    placeCamera(camera, 0, 10, 0, 90, 0);
    WorldObject* parent = newDocument(&camera, 0, 10, 20);
    Collection collection(parent);
    scene.registerCollection(&collection);
    renderFrame();
    // This strip around the eye-height row, taken before there is a child, is the baseline for the
    // link check.
    Region bare = readRegion(0, centreY() - 6, windowWidth(), 13);

    WorldObject* child = newDocument(&camera, 8, 10, 20);
    collection.addChild(child);
    EXPECT_EQ(scene.objects.size(), 1u) << "not yet a world object";
    renderFrame();
    EXPECT_EQ(scene.objects.size(), 2u);
    EXPECT_EQ(scene.objects.back(), child);
    EXPECT_FALSE(collection.pendingRegistration);

    // Between the two documents, along the row they share.
    int childX = static_cast<int>(toWindow(8, 10, 20).x), parentX = static_cast<int>(toWindow(0, 10, 20).x);
    Region band = readRegion(0, centreY() - 6, windowWidth(), 13);
    // One blueish pixel in the 13 rows is enough, so the line may lie a few pixels off the middle
    // row.
    auto columnIsBlue = [](const Region& region, int x) {
        for (int y = region.y; y < region.y + region.height; ++y)
            if (blueish(region.at(x, y))) return true;
        return false;
    };
    int blue = 0, gaps = 0;
    // +x is to the left on screen, so the child's column comes first. The 90 pixels left out at
    // each end keep the documents themselves out of the count.
    for (int x = childX + 90; x < parentX - 90; ++x) {
        (columnIsBlue(band, x) ? blue : gaps) += 1;
        EXPECT_FALSE(columnIsBlue(bare, x)) << "no link without a child";
    }
    EXPECT_GT(blue, 40) << "a line joins child and parent";
    EXPECT_GT(gaps, 40) << "and it is dashed";
    for (int x = 0; x < childX - 90; ++x) EXPECT_FALSE(columnIsBlue(band, x)) << "nothing beyond the child, at " << x;

    // Drawn by the object pass and again with the links: two glide steps a frame.
    child->targetX = 18;
    // Each step covers a tenth of the remaining way: 8 goes to 9, then to 9.9, so a single step
    // would fail.
    child->animating = true;
    renderFrame();
    EXPECT_NEAR(child->x, 8 + 10 * (1 - 0.9 * 0.9), 1e-4);
}

TEST_F(RenderTest, LeavesTheFixedStateAsTheFrameExpects) {
    skyAllOf({0, 0, 255});
    scene.groundTexture = solid({255, 255, 255});
    GLuint image = solid({255, 255, 255});
    WorldObject* parent = newDocument(&camera, 0, 10, 20, image);
    scene.addObject(parent);
    Collection collection(parent);
    collection.addChild(newDocument(&camera, 8, 10, 20, image));
    for (bool withCollection : {false, true}) {
        if (withCollection) scene.registerCollection(&collection);
        // Line width and texture binding are set wrong on purpose, so a frame passes only if it
        // puts them right itself.
        glLineWidth(5);
        glBindTexture(GL_TEXTURE_2D, image);
        renderFrame();
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << withCollection;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << withCollection;
        EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE)) << withCollection;
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 1) << withCollection;
        // Starts at a value no binding has, so a query that writes nothing cannot pass for 0.
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << withCollection;
    }
}

}  // namespace
