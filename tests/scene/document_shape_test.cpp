#include <IL/il.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/texture_registry.h"
#include "flat_images.h"
#include "run_folder.h"
#include "scene_test_support.h"

namespace {

// Documents of real image files of several shapes, through the texture
// registry as a folder opened by the user gives them.
struct DocumentShapeTest : SceneTest {
    RunFolder folder;

    static void SetUpTestSuite() { ilInit(); }

    WorldObject* documentOf(int imageWidth, int imageHeight, float x, float y, float z) {
        GLuint texture = acquireSharedTexture(files::flatPng(imageWidth, imageHeight).c_str());
        return newDocument(&camera, x, y, z, texture, true);
    }

    // The document alone on black, in the frame's matrices.
    LitPixels drawnFootprint(WorldObject& document) {
        clearTo(0, 0, 0);
        applyFrameView();
        document.draw();
        return litPixels(readRegion(0, 0, windowWidth(), windowHeight()));
    }

    // The scene owns the document and deletes it.
    bool pickHits(int imageWidth, int imageHeight, double x, double y, double z) {
        Scene world(&camera);
        WorldObject* document = documentOf(imageWidth, imageHeight, 0, 10, 20);
        world.addObject(document);
        clearTo(0, 0, 0);
        applyFrameView();
        WindowPoint point = toWindow(x, y, z);
        world.pickRequested = true;
        world.rectanglePick = false;
        world.pickX = static_cast<int>(std::lround(point.x));
        world.pickY = windowHeight() - static_cast<int>(std::lround(point.y));
        world.pickSize = 1;
        world.render();
        return world.pickResults.size() == 1 && world.pickResults[0] == document;
    }
};

struct ShapeCase {
    const char* what;
    int imageWidth, imageHeight;
};
const ShapeCase kShapes[] = {
    {"landscape 16:9", 1600, 900},
    {"portrait 9:16", 900, 1600},
    {"square", 64, 64},
    {"panorama 4:1", 1200, 300},
};

// Looked at straight ahead and from 45 degrees aside: the document turns to the
// camera and its own sides keep the image's proportions, the longer one the size
// a square document has.
TEST_F(DocumentShapeTest, EachDocumentShowsItsImageAtTheImagesProportions) {
    struct View {
        const char* what;
        float yaw, x, z;  // the document 20 units ahead of the camera at (0, 10, 0)
    };
    const View views[] = {{"ahead", 90, 0, 20}, {"aside", 45, 14.142136f, 14.142136f}};
    for (const View& view : views) {
        placeCamera(camera, 0, 10, 0, view.yaw, 0);
        WorldObject* square = documentOf(64, 64, view.x, 10, view.z);
        LitPixels squareBox = drawnFootprint(*square);
        const double squareSide = squareBox.right - squareBox.left + 1;
        ASSERT_GT(squareSide, 50) << view.what;
        EXPECT_NEAR(squareBox.top - squareBox.bottom + 1, squareSide, 2) << view.what;
        for (const ShapeCase& c : kShapes) {
            SCOPED_TRACE(std::string(c.what) + ", " + view.what);
            WorldObject* document = documentOf(c.imageWidth, c.imageHeight, view.x, 10, view.z);
            LitPixels box = drawnFootprint(*document);
            const double width = box.right - box.left + 1, height = box.top - box.bottom + 1;
            const double longer = std::max(c.imageWidth, c.imageHeight);
            EXPECT_NEAR(width, squareSide * c.imageWidth / longer, 2);
            EXPECT_NEAR(height, squareSide * c.imageHeight / longer, 2);
            EXPECT_NEAR((box.left + box.right) / 2.0, (squareBox.left + squareBox.right) / 2.0, 1.5);
            delete document;
        }
        delete square;
    }
}

// A pick finds a document on its image and not in the rest of the square it would
// fill; the seed's square documents are picked over their whole square.
TEST_F(DocumentShapeTest, APickHitsTheRealShapeAndMissesBesideIt) {
    placeCamera(camera, 0, 10, 0, 90, 0);
    // Seen from the camera, +x is on the left; the document's scale is 3.
    struct PickCase {
        const char* what;
        int imageWidth, imageHeight;
        float dx, dy;  // from the document's centre, world units
        bool hits;
    };
    const PickCase cases[] = {
        {"landscape, centre", 1600, 900, 0, 0, true},
        {"landscape, near its left edge", 1600, 900, 1.4f, 0, true},
        {"landscape, just inside its top", 1600, 900, 0, 0.75f, true},
        {"landscape, above its top", 1600, 900, 0, 1.2f, false},
        {"portrait, just inside its top", 900, 1600, 0, 1.4f, true},
        {"portrait, beside it", 900, 1600, 1.2f, 0, false},
        {"portrait, just inside its side", 900, 1600, 0.75f, 0, true},
        {"square, where the landscape misses", 64, 64, 0, 1.2f, true},
        {"square, where the portrait misses", 64, 64, 1.2f, 0, true},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pickHits(c.imageWidth, c.imageHeight, c.dx, 10 + c.dy, 20), c.hits);
    }
}

// The shadow's round patch is as wide as the document standing over it: a
// portrait's is narrower than a square's, a landscape's as wide.
TEST_F(DocumentShapeTest, TheShadowIsAsWideAsTheDocument) {
    placeCamera(camera, 0, 12, 0, 90, -30);
    auto shadowWidth = [&](int imageWidth, int imageHeight) {
        Scene world(&camera);
        WorldObject* document = documentOf(imageWidth, imageHeight, 0, 30, 20);  // above the view
        world.addObject(document);
        clearTo(1, 1, 1);
        applyFrameView();
        world.drawShadows();
        Region screen = readRegion(0, 0, windowWidth(), windowHeight());
        int left = 1 << 30, right = -1;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                if (screen.at(x, y).r < 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    };
    const int square = shadowWidth(64, 64);
    ASSERT_GT(square, 40);
    EXPECT_NEAR(shadowWidth(1600, 900), square, 2);
    EXPECT_NEAR(shadowWidth(900, 1600), square * 900.0 / 1600, 3);
}

}  // namespace
