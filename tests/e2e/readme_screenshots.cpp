// The README's pictures, taken from the real window: the populated world under its textured sky,
// a collection laid out in a spiral with its menu open, and a folder of generated photographs. Not part of the test run; make them with
//   e2e_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshot*'
// (on a private display, as every scenario). They are written small into docs/, as JPEG: the
// textured sky and ground make even a small PNG several hundred kilobytes.
#include "world_scenario.h"

#include <IL/il.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "photo_image.h"

using namespace e2e;

namespace {

constexpr int kShotWidth = 640, kShotHeight = 480;

// Each target pixel is the mean of the source area it covers, partly covered pixels weighted.
Image scaledDown(const Image& source, int width, int height) {
    Image target;
    target.width = width;
    target.height = height;
    target.pixels.resize(static_cast<size_t>(width) * height);
    double sx = static_cast<double>(source.width) / width, sy = static_cast<double>(source.height) / height;
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx) {
            double x0 = tx * sx, x1 = x0 + sx, y0 = ty * sy, y1 = y0 + sy;
            double sum[3] = {0, 0, 0}, weight = 0;
            for (int y = static_cast<int>(y0); y < std::ceil(y1) && y < source.height; ++y)
                for (int x = static_cast<int>(x0); x < std::ceil(x1) && x < source.width; ++x) {
                    double w = (std::min<double>(x + 1, x1) - std::max<double>(x, x0)) *
                               (std::min<double>(y + 1, y1) - std::max<double>(y, y0));
                    Rgb c = source.at(x, y);
                    sum[0] += w * c.r;
                    sum[1] += w * c.g;
                    sum[2] += w * c.b;
                    weight += w;
                }
            target.pixels[static_cast<size_t>(ty) * width + tx] = {static_cast<uint8_t>(std::lround(sum[0] / weight)),
                                                                   static_cast<uint8_t>(std::lround(sum[1] / weight)),
                                                                   static_cast<uint8_t>(std::lround(sum[2] / weight))};
        }
    return target;
}

// Where the view is turned from and the pointer rests: on the sky, and in the corner below.
constexpr int kLookFromX = 60, kLookFromY = 60;
constexpr int kRestX = 1023, kRestY = 767;

bool saveJpeg(const Image& image, const std::string& path) { return saveImage(image, path, ImageFormat::Jpeg); }

struct ScreenshotScenario : WorldScenario {
    // Turns the view with the right button, 5 pixels a degree. The release opens the general menu
    // where the button went down; a click beside it closes it, one on the sky leaves nothing selected.
    bool look(int dx, int dy) {
        input.moveTo(kLookFromX, kLookFromY);
        input.press(RightButton);
        if (!waitFor([&] { return pointerAt(screenWidth() / 2, screenHeight() / 2); })) return false;
        input.moveTo(screenWidth() / 2 + dx, screenHeight() / 2 + dy);
        if (!waitFor([&] { return pointerAt(screenWidth() / 2, screenHeight() / 2); })) return false;
        input.release(RightButton);
        // A look opens no menu; the click empties the selection.
        input.click(700, 20);
        input.moveTo(kRestX, kRestY);
        return true;
    }

    // Waits until two captures in a row show the same view (the frame rate aside), then saves it.
    void saveShot(const std::string& name) {
        Image last;
        waitUntilShown([&](const Image& screen) {
            Rect view{0, 0, screen.width, screen.height - 100};
            bool steady = !last.pixels.empty() && countDifferences(last, screen, view, 0) == 0;
            last = screen;
            return steady;
        });
        std::string path = std::string(ORRELAN_DOCS_DIR) + "/" + name;
        ASSERT_TRUE(saveJpeg(scaledDown(shown, kShotWidth, kShotHeight), path)) << "could not write " << path;
        std::cout << "[ shot ] " << path << " (" << std::filesystem::file_size(path) / 1024 << " KB)\n";
    }
};

}  // namespace

using DISABLED_ReadmeScreenshots = ScreenshotScenario;

TEST_F(DISABLED_ReadmeScreenshots, TheWorldAndACollectionWithItsMenu) {
    ASSERT_TRUE(startWorld());
    ASSERT_TRUE(openGeneralMenu(420, 381));
    ASSERT_TRUE(chooseMenuItem("Toggle Sky Texturing"));

    // The row of documents and the ship, seen a little from above.
    const int kTurnX = 130, kTurnY = 45;
    ASSERT_TRUE(look(kTurnX, kTurnY));
    saveShot("world.jpg");

    // Level again and facing -z: a new collection's parent stands 40 straight ahead.
    ASSERT_TRUE(look(-100 - kTurnX, -kTurnY));
    CameraPose facing;
    facing.yaw = -90;
    ScreenPoint parent = project(facing, WorldPoint{0, 20, 0}, screenWidth(), screenHeight());
    input.tapKey(XK_n);
    ASSERT_TRUE(waitForObjectCount(102));
    ASSERT_TRUE(openCollectionMenu(parent.x, parent.y));
    ASSERT_TRUE(chooseMenuItem("Add 20 Children"));
    ASSERT_TRUE(waitForObjectCount(122));
    ASSERT_TRUE(openCollectionMenu(parent.x, parent.y));
    ASSERT_TRUE(chooseMenuItem("Sort in Spiral"));
    input.click(700, 20);
    ASSERT_TRUE(openCollectionMenu(parent.x, parent.y));
    input.moveTo(kRestX, kRestY);
    saveShot("collection-menu.jpg");
}

// A folder of photographs of several shapes (generated landscapes), opened as the user opens one.
TEST_F(DISABLED_ReadmeScreenshots, AFolderOfPhotographs) {
    namespace fs = std::filesystem;
    std::string root = (fs::temp_directory_path() / "orrelan-photos-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    fs::create_directories(root + "/holiday");
    ilInit();
    const int shapes[][2] = {{1600, 1000}, {900, 1350}, {1200, 1200}, {1800, 760}, {1000, 1500},
                             {1500, 1000}, {1280, 960}, {800, 1200}, {1600, 900}, {1100, 1100}};
    int index = 0;
    for (const auto& shape : shapes) {
        char name[32];
        std::snprintf(name, sizeof name, "/holiday/IMG_%04d.jpg", 101 + index);
        ASSERT_TRUE(bench::writePhotoJpeg(root + name, shape[0], shape[1], static_cast<unsigned>(index)));
        ++index;
    }
    ASSERT_TRUE(launchFullScreen(RunFolder::GeneratedWorld, {"holiday"}, {"ORRELAN_START_FOLDER=" + root}));
    ASSERT_TRUE(waitForScene(&shown));
    // Above the gallery, where no page stands; then its start view as it opened.
    ASSERT_TRUE(openGeneralMenuOfFiles(512, 12));
    ASSERT_TRUE(chooseMenuItem("Toggle Sky Texturing"));
    parkPointer();
    saveShot("photographs.jpg");
    fs::remove_all(root);
}
