// A world of files drawn at once and filled in: from the first frame its documents stand at their
// gallery places in a neutral tone, with "Loading N of 300" on the overlay; the person can select
// and move meanwhile; the colours come and the line goes. Escape while it fills in keeps every
// document's place. The test slows the fill-in to one overview per few milliseconds
// (ORRELAN_TEST_FILL_IN_PACE_MS) so that each step happens while it is still going.
#include "world_scenario.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "test_files.h"

using namespace e2e;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr int kFiles = 300;
// Six colours of full and empty channels, none of them grey.
const Rgb kColours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// The neutral tone of a document still waiting: a grey neither dark nor light.
bool isWaitingGrey(Rgb c) {
    const int low = std::min({c.r, c.g, c.b}), high = std::max({c.r, c.g, c.b});
    return high - low <= 16 && low >= 50 && high <= 200;
}

struct FillIn : WorldScenario {
    std::string root;
    std::string folder;

    FillIn() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-fill-in-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        folder = root + "/photos";
        fs::create_directories(folder);
        fs::create_directories(root + "/state");
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "photo %03d.png", i + 1);
            Image image{16, 16, std::vector<Rgb>(256, kColours[i % 6])};
            std::string error;
            if (!saveImage(image, folder + "/" + name, ImageFormat::Png, &error)) throw std::runtime_error(error);
        }
        galleryCount = kFiles;
    }
    ~FillIn() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    bool open(int paceMs) {
        std::vector<std::string> environment = {"XDG_STATE_HOME=" + root + "/state"};
        if (paceMs > 0) environment.push_back("ORRELAN_TEST_FILL_IN_PACE_MS=" + std::to_string(paceMs));
        return launchFullScreen(RunFolder::GeneratedWorld, {folder}, environment);
    }

    // The middle of document i's page as the start camera sees it.
    Rect middleOf(int index) const {
        Rect box = startDocumentBox(index);
        return {box.x + box.width / 3, box.y + box.height / 3, std::max(1, box.width / 3), std::max(1, box.height / 3)};
    }
    bool waitingAt(const Image& screen, int index) const {
        Rect middle = middleOf(index);
        return isFlat(screen, middle) && isWaitingGrey(meanColour(screen, middle));
    }
    bool colouredAt(const Image& screen, int index) const {
        Rect middle = middleOf(index);
        return showsPicture(kColours[index % 6])(meanColour(screen, middle));
    }
    // How many of the 300 the progress line says are in; -1 when it shows no "N of 300".
    static int loadedOf(const Image& screen) {
        std::string line = readLoadingLine(screen);
        const std::string total = " of 300";
        if (line.size() <= total.size() || line.compare(line.size() - total.size(), total.size(), total) != 0)
            return -1;
        return std::atoi(line.substr(0, line.size() - total.size()).c_str());
    }

    std::string keptStateFile() const {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root + "/state", ignored))
            if (entry.path().extension() == ".json") return entry.path().string();
        return "";
    }
};

TEST_F(FillIn, TheDocumentsStandAtOnceInANeutralToneAndFillInWhileThePersonSelectsAndMoves) {
    ASSERT_TRUE(open(40));
    int firstLoaded = -1;
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
        firstLoaded = loadedOf(screen);
        return readObjectCount(screen) == kFiles + 1 && firstLoaded >= 0;
    })) << "no world of 301 objects with its progress line; " << seen();
    EXPECT_LT(firstLoaded, kFiles);
    // The last of the first view is among the farthest: still waiting, at its place.
    const int far = 199;
    EXPECT_TRUE(waitingAt(shown, far)) << "document " << far << " shows " << meanColour(shown, middleOf(far)).r;
    parkPointer();

    // A click selects a document still waiting: its name shows, the line still counts.
    ScreenPoint page = startDocumentAt(far);
    input.click(page.x, page.y);
    EXPECT_TRUE(waitUntilShown(
        [&](const Image& screen) { return showsNameLine(screen, 1, "File: photo 200.png") && loadedOf(screen) >= 0; }))
        << "the waiting document was not selected while loading";
    input.click(kParkX, kParkY);  // the sky: nothing selected
    parkPointer();

    // A key moves the camera while it loads: the ground below the pages, which no arriving picture
    // changes (the pictures are as square as the waiting pages), moves on the screen.
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return !showsNameLine(screen, 1, "File: photo 200.png"); }));
    const Image beforeMove = shown;
    const Rect ground{300, screenHeight() - 60, screenWidth() - 300, 50};
    input.tapKey(XK_Up);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return changes(beforeMove, screen, ground).count > ground.width * ground.height / 20 && loadedOf(screen) >= 0;
    })) << "the screen did not follow the camera while loading";
    input.tapKey(XK_Down);

    // The count rises, and at the end every page shows its picture and the line is gone.
    int later = -1;
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        later = loadedOf(screen);
        return later > firstLoaded || later < 0;
    }));
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return !showsLoadingLine(screen); },
                               std::chrono::seconds(150)))
        << "still loading";
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
        for (int i = 0; i < 200; ++i)
            if (!colouredAt(screen, i)) return false;
        return true;
    })) << "a page of the first view shows no picture";

    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}

// Escape while the overviews still come ends the world at once with every document's place kept,
// those still waiting too: opened again, the moved one stands where it was put.
TEST_F(FillIn, EscapeWhileFillingInKeepsEveryDocumentsPlace) {
    ASSERT_TRUE(open(100));
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
        return readObjectCount(screen) == kFiles + 1 && loadedOf(screen) >= 0;
    })) << seen();
    parkPointer();
    const int moved = 150;
    ScreenPoint page = startDocumentAt(moved);
    input.click(page.x, page.y);
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsNameLine(screen, 1, "File: photo 151.png"); }));
    input.drag(page.x, page.y, page.x + 120, page.y, LeftButton, {XK_Control_L});
    input.click(kParkX, kParkY);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
        return !waitingAt(screen, moved) && !showsNameLine(screen, 1, "File: photo 151.png") && loadedOf(screen) >= 0;
    })) << "the waiting document did not move";
    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    ASSERT_TRUE(report.exitedWith(0)) << report.describe();
    program.stop();

    json state = json::parse(files::readFile(keptStateFile()), nullptr, false);
    ASSERT_FALSE(state.is_discarded()) << "no kept arrangement";
    ASSERT_EQ(state["documents"].size(), std::size_t(kFiles)) << "a document's place was not kept";
    const WorldPoint laidOut = documentPlace(moved);
    int movedAway = 0;
    for (const json& document : state["documents"]) {
        const std::string file = document.value("file", "");
        const bool isMoved = file.size() >= 13 && file.compare(file.size() - 13, 13, "photo 151.png") == 0;
        const float x = document["x"].get<float>(), z = document["z"].get<float>();
        if (isMoved) {
            EXPECT_GT(std::hypot(x - laidOut.x, z - laidOut.z), 1.0f) << "the moved document was kept at its old place";
            ++movedAway;
        }
    }
    EXPECT_EQ(movedAway, 1);

    // Opened again at full speed: the moved page is no longer where the gallery would put it.
    ASSERT_TRUE(open(0));
    ASSERT_TRUE(waitForScene(&shown));
    parkPointer();
    ASSERT_TRUE(waitForObjectCount(kFiles + 1));
    EXPECT_TRUE(colouredAt(shown, moved - 1));
    EXPECT_FALSE(colouredAt(shown, moved)) << "the kept place was not applied";
    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}

}  // namespace
