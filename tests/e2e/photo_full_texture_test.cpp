// A large photograph's document shows its finest detail once it stands large on screen: far off it
// draws from a small overview, which averages the image's narrow columns to an even grey; scaled
// up with ] until it is wider than the screen, it shows the columns once its full texture arrives,
// with no further input.
#include "world_scenario.h"
#include "screen_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Columns two pixels wide, black and white: any texture of a quarter of the image's width or
// less averages them to grey.
Image fineColumns(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back((x / 2) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
    return image;
}

// Neighbouring pixels along the region's middle row that differ by more than a quarter of the range (the selection tints the page).
int sharpSteps(const Image& screen, Rect region) {
    const int y = region.y + region.height / 2;
    int steps = 0;
    for (int x = region.x + 1; x < region.x + region.width; ++x)
        if (std::abs(int(screen.at(x, y).r) - int(screen.at(x - 1, y).r)) > 64) ++steps;
    return steps;
}

// Every pixel along the region's middle row is the selected page's: the red tint keeps red at
// least half as strong again as green and blue, in the columns, between them and on the overview;
// black is the columns' own.
bool pageCovers(const Image& screen, Rect region) {
    const int y = region.y + region.height / 2;
    for (int x = region.x; x < region.x + region.width; ++x) {
        const Rgb c = screen.at(x, y);
        const bool tinted = 2 * c.r >= 3 * c.g && 2 * c.r >= 3 * c.b, black = c.r < 40 && c.g < 40 && c.b < 40;
        if (!tinted && !black) return false;
    }
    return true;
}

struct PhotoFullTexture : WorldScenario {
    static constexpr int kDocuments = 50;
    std::string root;

    PhotoFullTexture() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-full-texture-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        fs::create_directories(root + "/photos");
        std::string error;
        if (!saveImage(fineColumns(2048, 1024), root + "/photos/columns.png", ImageFormat::Png, &error))
            throw std::runtime_error(error);
        // Small neighbours after it, so that the gallery's first view shows the photograph small.
        Image filler{8, 8, std::vector<Rgb>(64, Rgb{90, 90, 90})};
        for (int i = 1; i < kDocuments; ++i)
            if (!saveImage(filler, root + "/photos/filler " + std::to_string(i) + ".png", ImageFormat::Png, &error))
                throw std::runtime_error(error);
        galleryCount = kDocuments;
        galleryPageAspect = 2;  // the photograph's, the widest page
    }
    ~PhotoFullTexture() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

}  // namespace

TEST_F(PhotoFullTexture, ADocumentScaledUpUntilItFillsTheScreenShowsItsFullDetail) {
    ASSERT_TRUE(launchFullScreen(RunFolder::GeneratedWorld, {"photos"}, {"ORRELAN_START_FOLDER=" + root}));
    ASSERT_TRUE(waitForScene(&shown));
    parkPointer();
    ASSERT_TRUE(waitForObjectCount(1 + kDocuments)) << seen();
    const ScreenPoint at = startDocumentAt(0);
    // The box of a square page; the photograph's page is as high and twice as wide, about the same centre.
    const Rect page = startDocumentBox(0);
    const Rect inside{at.x - page.width / 4, at.y - page.height / 8, page.width / 2, page.height / 4};
    EXPECT_TRUE(isFlat(shown, inside, 24)) << "far off, the page shows its overview's even grey";

    input.click(at.x, at.y);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([](const Image& screen) { return showsNameLine(screen, 1, "File: columns.png"); }))
        << "not selected";
    // Through the page's centre, which scaling leaves where it was, a band across the screen. A
    // page wider than the screen draws its full texture's first or second level, whose columns
    // show; smaller, it would draw from a level no finer than the overview.
    const int width = screenWidth();
    const Rect band{0, std::clamp(at.y - 20, 0, screenHeight() - 40), width, 40};
    // Grown in taps until the page covers the band, however slowly the ticks come (grown much
    // further, the columns would be wider than the band can count); then its full texture must
    // arrive by itself. Each press is far shorter than a hold, so a loaded machine that stretches
    // it still grows the page one step, never a held run that overshoots the band.
    auto sharp = [&](const Image& screen) { return sharpSteps(screen, band) > width / 8; };
    for (int press = 0; press < 200 && !pageCovers(shown = capture(), band) && !sharp(shown); ++press) {
        input.pressKey(XK_bracketright);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        input.releaseKey(XK_bracketright);
    }
    ASSERT_TRUE(pageCovers(shown, band) || sharp(shown)) << "the page never grew over the band; " << seen();
    EXPECT_TRUE(waitUntilShown(sharp))
        << "the columns never showed: " << sharpSteps(shown, band) << " sharp steps of " << width
        << " pixels; " << seen();

    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}
