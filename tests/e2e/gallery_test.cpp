// A world of files as a person meets it: a folder's documents all in the first view, readable
// and in reading order; the window titled after the folder; Tab stepping through the documents
// (Page Down / Page Up too) and a double click framing one; an arrow's tap nudging the camera one step while a held arrow
// speeds up; and an FPS line that never reads 0.
#include "world_scenario.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "test_files.h"

using namespace e2e;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// 6 levels a channel: neighbours differ by 51, still about 45 once drawn.
Rgb levelColour(int index) {
    static const int kLevels[] = {255, 0, 153, 51, 204, 102};
    return {static_cast<unsigned char>(kLevels[index % 6]), static_cast<unsigned char>(kLevels[(index / 6) % 6]),
            static_cast<unsigned char>(kLevels[(index / 36) % 6])};
}

struct Gallery : WorldScenario {
    std::string root;
    std::vector<std::string> names;
    std::vector<Rgb> colours;

    Gallery() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-gallery-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        fs::create_directories(root + "/holiday");
        fs::create_directories(root + "/state");
    }
    ~Gallery() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Small one-colour images (squares unless `sizeOf` says), named so that natural order is their index order.
    void makeFolder(int count, const std::function<Rgb(int)>& colourOf,
                    const std::function<std::array<int, 2>(int)>& sizeOf = [](int) { return std::array<int, 2>{16, 16}; }) {
        std::vector<PageShape> shapes;
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "photo %d.png", i + 1);
            auto [width, height] = sizeOf(i);
            Image image{width, height, std::vector<Rgb>(static_cast<std::size_t>(width * height), colourOf(i))};
            float longer = static_cast<float>(std::max(width, height));
            shapes.push_back({static_cast<float>(width) / longer, static_cast<float>(height) / longer});
            std::string error;
            if (!saveImage(image, root + "/holiday/" + name, ImageFormat::Png, &error)) throw std::runtime_error(error);
            names.push_back(name);
            colours.push_back(colourOf(i));
        }
        galleryCount = count;
        galleryPageAspect = GalleryLayout::cellAspectFor(shapes);
    }

    bool open() {
        std::vector<std::string> environment = {"ORRELAN_START_FOLDER=" + root, "XDG_STATE_HOME=" + root + "/state"};
        if (!launchFullScreen(RunFolder::GeneratedWorld, {"holiday"}, environment)) return false;
        if (!waitForScene(&shown)) {
            ADD_FAILURE() << "the world never replaced the loading screen";
            return false;
        }
        parkPointer();
        return waitForObjectCount(1 + galleryCount);
    }

    // Two captures in a row alike above the counters: the glides are over.
    bool waitUntilStill() {
        Image before;
        Rect world{0, 0, screenWidth(), screenHeight() - 80};
        return waitUntilShown([&](const Image& screen) {
            bool same = !before.pixels.empty() && countDifferences(before, screen, world, 0) == 0;
            before = screen;
            return same;
        });
    }

    // The colour a page of `colour` shows: the white page's, channel by channel, scaled.
    static PixelTest shows(Rgb colour, Rgb white, int tolerance = 16) {
        return [=](Rgb c) {
            auto near = [&](int shown, int full, int whiteShown) {
                return std::abs(shown - full * whiteShown / 255) <= tolerance;
            };
            return near(c.r, colour.r, white.r) && near(c.g, colour.g, white.g) && near(c.b, colour.b, white.b);
        };
    }

    // Rows of the screen's middle column that show `test`: the page's height on screen.
    int heightThroughTheMiddle(const Image& screen, const PixelTest& test) const {
        int rows = 0;
        for (int y = 0; y < screen.height; ++y)
            if (test(screen.at(screen.width / 2, y))) ++rows;
        return rows;
    }

    // The camera's x and z the kept arrangement holds now; false while there is none.
    bool keptCamera(double* x, double* z) const {
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(root + "/state/orrelan-world", missing)) {
            if (entry.path().extension() != ".json") continue;
            json kept = json::parse(files::readFile(entry.path().string()), nullptr, false);
            if (kept.is_discarded() || !kept.contains("camera")) continue;
            *x = kept["camera"]["x"].get<double>();
            *z = kept["camera"]["z"].get<double>();
            return true;
        }
        return false;
    }
    // Once the kept x differs from `before` and has stayed so longer than the keeper takes to
    // follow a change (about three seconds).
    bool waitForSettledKeptCamera(double before, double* x, double* z) {
        if (!waitFor([&] { return keptCamera(x, z) && std::abs(*x - before) > 1e-4; }, std::chrono::seconds(60)))
            return false;
        double lastX = *x;
        auto steadySince = std::chrono::steady_clock::now();
        return waitFor(
            [&] {
                if (keptCamera(x, z) && *x != lastX) {
                    lastX = *x;
                    steadySince = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - steadySince > std::chrono::seconds(5);
            },
            std::chrono::seconds(60));
    }
};

}  // namespace

// Folders of 200 pages of one shape, and of three in turn: every page, a square's height
// however wide, is at least 40 pixels high at its own place.
struct FolderOfShapes {
    const char* name;
    std::vector<std::array<int, 2>> sizes;  // image i has sizes[i % size]
};

struct GalleryShapes : Gallery, ::testing::WithParamInterface<FolderOfShapes> {};

TEST_P(GalleryShapes, AFolderOf200ShowsEveryDocumentAtAReadableSizeInReadingOrder) {
    const std::vector<std::array<int, 2>>& sizes = GetParam().sizes;
    makeFolder(200, levelColour, [&](int i) { return sizes[static_cast<std::size_t>(i) % sizes.size()]; });
    ASSERT_TRUE(open()) << seen();
    Rgb white = shown.at(startDocumentAt(0).x, startDocumentAt(0).y);
    ASSERT_GT(white.r, 120) << "document 0, the white one, is not at its place";
    for (int i = 0; i < 200; ++i) {
        Rect box = startDocumentBox(i);
        Rect around{box.x - box.width / 4, box.y - box.height / 4, box.width * 3 / 2, box.height * 3 / 2};
        int top = screenHeight(), bottom = -1;
        PixelTest test = shows(colours[i], white);
        for (int y = std::max(around.y, 0); y < std::min(around.y + around.height, screenHeight()); ++y)
            for (int x = std::max(around.x, 0); x < std::min(around.x + around.width, screenWidth()); ++x)
                if (test(shown.at(x, y))) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(bottom - top + 1, 40) << "document " << i << " is not shown 40 pixels high at its place in "
                                        << around.describe();
    }
    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Shapes, GalleryShapes,
                         ::testing::Values(FolderOfShapes{"Square", {{16, 16}}}, FolderOfShapes{"Landscape", {{24, 16}}},
                                           FolderOfShapes{"Portrait", {{16, 24}}},
                                           FolderOfShapes{"Mixed", {{24, 16}, {16, 24}, {16, 16}}}),
                         [](const ::testing::TestParamInfo<FolderOfShapes>& info) { return info.param.name; });

// A few pages stand large, up under the message lines in the screen's top left corner; the
// lines keep a light band behind them, so black text reads over a black page.
TEST_F(Gallery, AMessageLineReadsOverTheLargePagesOfASmallFolder) {
    const std::string message = "Nothing to undo";
    const int kLine = 6;  // where an undo says what it did
    Rect line = textBox(BitmapFont::Helvetica18, 10, screenHeight() - 35 - 20 * kLine, message, screenHeight());
    galleryCount = 7;
    // The pages behind the line black, the others light (the sky must read as sky).
    std::vector<bool> behind;
    std::string boxes;
    for (int i = 0; i < galleryCount; ++i) {
        Rect page = startDocumentBox(i);
        behind.push_back(page.x < line.x + 40 && page.x + page.width > line.x + line.width &&
                         page.y < line.y && page.y + page.height > line.y + line.height);
        boxes += " " + page.describe();
    }
    ASSERT_NE(std::count(behind.begin(), behind.end(), true), 0) << "no page behind " << line.describe() << boxes;
    makeFolder(galleryCount,
               [&](int i) { return behind[static_cast<std::size_t>(i)] ? Rgb{0, 0, 0} : Rgb{250, 250, 250}; });
    ASSERT_TRUE(open()) << seen();
    input.tapKey(XK_z, {XK_Control_L});
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return showsMessageLine(screen, kLine, message); }))
        << "the message line does not read over the page: " << seen();
    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}

// A folder inside the folder is a collection in a grid: the gallery keeps room for the grid, so
// the first view shows every child whole beside the folder's own files.
TEST_F(Gallery, AFolderInsideShowsItsCollectionWholeInTheFirstView) {
    makeFolder(2, [](int i) { return i == 0 ? Rgb{250, 250, 250} : Rgb{0, 220, 220}; });
    fs::create_directories(root + "/holiday/trip");
    const Rgb kChildren[] = {{230, 0, 0}, {0, 220, 0}, {0, 0, 230}, {230, 230, 0}, {230, 0, 230}};
    for (int i = 0; i < 5; ++i) {
        Image image{16, 16, std::vector<Rgb>(256, kChildren[i])};
        std::string error;
        if (!saveImage(image, root + "/holiday/trip/" + std::to_string(i + 1) + ".png", ImageFormat::Png, &error))
            FAIL() << error;
    }
    galleryCount = 2 + 1 + 5;
    ASSERT_TRUE(open()) << seen();
    ASSERT_TRUE(waitUntilStill()) << seen();
    // Which channels of a child's colour are lit, however the light falls.
    auto like = [](Rgb colour) {
        return [=](Rgb c) {
            auto lit = [](int full, int shown) { return full > 0 ? shown > 90 : shown < 60; };
            return lit(colour.r, c.r) && lit(colour.g, c.g) && lit(colour.b, c.b);
        };
    };
    for (int i = 0; i < 5; ++i) {
        PixelTest test = like(kChildren[i]);
        int top = screenHeight(), bottom = -1, left = screenWidth(), right = -1;
        for (int y = 0; y < screenHeight(); ++y)
            for (int x = 0; x < screenWidth(); ++x)
                if (test(shown.at(x, y))) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        SCOPED_TRACE("child " + std::to_string(i + 1));
        EXPECT_GE(bottom - top + 1, 40) << "not shown 40 pixels high";
        EXPECT_TRUE(top > 0 && left > 0 && bottom < screenHeight() - 1 && right < screenWidth() - 1)
            << "cut by the screen's edge: rows " << top << "-" << bottom << ", columns " << left << "-" << right;
    }
    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}

TEST_F(Gallery, TheTitleNamesTheFolderTabStepsThroughInOrderAndADoubleClickFrames) {
    const Rgb kFive[] = {{250, 250, 250}, {250, 250, 0}, {0, 250, 250}, {250, 0, 250}, {0, 250, 0}};
    makeFolder(5, [&](int i) { return kFive[i]; });
    ASSERT_TRUE(open()) << seen();

    WindowInfo window = waitForFullScreenWindow();
    char command[128];
    std::snprintf(command, sizeof command, "xprop -display %s -id %lu WM_NAME _NET_WM_NAME", x.displayName.c_str(),
                  static_cast<unsigned long>(window.id));
    FILE* pipe = popen(command, "r");
    ASSERT_NE(pipe, nullptr);
    std::string properties;
    for (char buffer[256]; fgets(buffer, sizeof buffer, pipe);) properties += buffer;
    pclose(pipe);
    EXPECT_NE(properties.find("_NET_WM_NAME(UTF8_STRING) = \"holiday \xe2\x80\x94 Orrelan World\""), std::string::npos)
        << properties;
    EXPECT_NE(properties.find("WM_NAME"), std::string::npos) << properties;
    EXPECT_NE(properties.find("holiday"), properties.rfind("holiday")) << "both name the folder: " << properties;

    Rgb white = shown.at(startDocumentAt(0).x, startDocumentAt(0).y);
    // Selected, a page is tinted red: drawn in (0.95, 0.45, 0.45) rather than its base colour 0.9.
    auto framed = [&](int index) {
        Rgb c = colours[index];
        Rgb tinted{static_cast<unsigned char>(std::min(255, c.r * 95 / 90)), static_cast<unsigned char>(c.g * 45 / 90),
                   static_cast<unsigned char>(c.b * 45 / 90)};
        return waitUntilShown([&](const Image& screen) {
            return showsNameLine(screen, 1, "File: " + names[index]) &&
                   heightThroughTheMiddle(screen, shows(tinted, white, 24)) >= screen.height * 6 / 10;
        });
    };
    ScreenPoint third = startDocumentAt(2);
    input.click(third.x, third.y);
    input.click(third.x, third.y);
    EXPECT_TRUE(framed(2)) << "a double click did not frame document 2: " << seen();
    for (int index : {3, 4, 0, 1, 2}) {
        input.tapKey(XK_Tab);
        EXPECT_TRUE(framed(index)) << "Tab did not frame document " << index << ": " << seen();
    }
    input.tapKey(XK_Page_Up);
    EXPECT_TRUE(framed(1)) << "Page Up did not go back: " << seen();
    input.tapKey(XK_Page_Down);
    EXPECT_TRUE(framed(2)) << "Page Down did not go on: " << seen();
    input.tapKey(XK_Tab, {XK_Shift_L});
    EXPECT_TRUE(framed(1)) << "Shift+Tab did not go back: " << seen();

    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}

// The camera's pose is read from the kept arrangement, which follows every change within seconds.
TEST_F(Gallery, ATapNudgesOneStepAHeldArrowOutrunsTodaysRateAndTheFpsLineNeverReadsZero) {
    makeFolder(5, levelColour);
    ASSERT_TRUE(open()) << seen();
    std::string atStart = readFpsLine(shown);
    EXPECT_NE(atStart, "0") << "at rest after start";
    EXPECT_NE(atStart, "?") << "at rest after start";

    // Looking along -z, Right strafes along +x.
    const CameraPose start = startCamera();
    input.pressKey(XK_Right);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    input.releaseKey(XK_Right);
    double tappedX = 0, tappedZ = 0;
    ASSERT_TRUE(waitForSettledKeptCamera(start.x, &tappedX, &tappedZ)) << "no kept camera after the tap";
    EXPECT_NEAR(tappedX - start.x, 1.5, 1e-3) << "a 50 ms tap";
    EXPECT_NEAR(tappedZ, start.z, 1e-3);

    input.pressKey(XK_Right);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    input.releaseKey(XK_Right);
    double heldX = 0, heldZ = 0;
    ASSERT_TRUE(waitForSettledKeptCamera(tappedX, &heldX, &heldZ)) << "no kept camera after the hold";
    const double todaysRate = 1.5 * 1000 / 16;  // units a second, a step every 16 ms tick
    EXPECT_GT(heldX - tappedX, 2 * todaysRate) << "a 2 s hold";

    Image still = capture();
    std::string afterMotion = readFpsLine(still);
    EXPECT_NE(afterMotion, "") << "no rate after two seconds of motion";
    EXPECT_NE(afterMotion, "?");
    EXPECT_GT(std::atof(afterMotion.c_str()), 1) << afterMotion;
    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}
