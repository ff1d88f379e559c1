// The real program started on a run folder with broken files carries on: it reports them and
// shows the rest of the world; so it does with hostile files found at start and swapped in while
// it runs. The full table of broken files runs in process (bad_data_test).
#include "flat_images.h"
#include "scenario.h"
#include "test_files.h"
#include "world_scenario.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "start_view.h"

using namespace e2e;
using namespace reliability;

namespace fs = std::filesystem;

namespace {

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

}  // namespace

// A copy of the generated world with the document image cut in half and the model gone, used
// as the run folder of the program.
struct BadStart : OrrelanWorldTest {
    fs::path folder;

    void SetUp() override {
        OrrelanWorldTest::SetUp();
        char pattern[] = "/tmp/orrelan-bad-start-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        folder = fs::path(pattern) / "world";
        fs::copy(worldDataPath(), folder, fs::copy_options::recursive);
        std::string image = files::readFile(folder / "images/doc2.jpg");
        std::ofstream(folder / "images/doc2.jpg", std::ios::binary | std::ios::trunc) << image.substr(0, image.size() / 2);
        fs::remove(folder / "Models/ship01.obj");
    }

    void TearDown() override {
        OrrelanWorldTest::TearDown();
        std::error_code ignored;
        fs::remove_all(folder.parent_path(), ignored);
    }

    void launchOnBrokenFolder() {
        std::string saved = worldDataPath();
        setenv("ORRELAN_WORLD_DATA", folder.c_str(), 1);
        launch();
        setenv("ORRELAN_WORLD_DATA", saved.c_str(), 1);
    }
};

TEST_F(BadStart, TruncatedDocumentImageAndMissingModelAreReportedAndTheWorldRunsOn) {
    launchOnBrokenFolder();
    WindowInfo window = waitForFullScreenWindow();
    ASSERT_TRUE(window.coversScreen(screenWidth(), screenHeight())) << window.describe();
    ASSERT_TRUE(waitFor([&] { return hasInputFocus(x.display, window.id); }));
    Image shown;
    ASSERT_TRUE(waitForScene(&shown)) << "the world never replaced the loading screen";

    std::string out = program.outputSoFar();
    const std::string report = "LoadTexture: Error Loading file \"images/doc2.jpg\"!\nimages/doc2.jpg\n";
    EXPECT_EQ(occurrences(out, report), 100) << out.substr(0, 600);
    EXPECT_EQ(occurrences(out, "LoadTexture: Error Loading file"), 100) << "only the document image fails";
    EXPECT_EQ(occurrences(out, "Error opening file \"Models/ship01.obj\"\n"), 1);

    // The documents stand where they always do, drawn in their colour without the page.
    for (int document : {0, 1, 2}) {
        ViewPoint at = projectFromStartPose(static_cast<float>(10 + 8 * document),
                                            static_cast<float>(10 + 2 * std::sin(document)), 0, screenWidth(),
                                            screenHeight());
        Rect page{at.x - 15, at.y - 15, 30, 30};
        Rgb mean = meanColour(shown, page);
        EXPECT_TRUE(isNear(mean, {230, 230, 230}, 6)) << "document " << document << " at " << page.describe()
                                                      << " is " << mean.describe();
        EXPECT_LT(countPixels(shown, page, [&](Rgb c) { return !isNear(c, mean, 6); }), 10)
            << "document " << document << " shows more than its colour";
    }
    // The model is empty: only its shadow lies where the ship stands.
    ViewPoint ship = projectFromStartPose(100, 3, -100, screenWidth(), screenHeight());
    Rect hull{ship.x - 20, ship.y - 20, 40, 40};
    EXPECT_EQ(countPixels(shown, hull, [](Rgb c) { return isDark(c, 80); }), 0) << "a ship at " << hull.describe();

    // Frames go on and it still ends cleanly.
    EXPECT_TRUE(fpsChangesWhileMoving(shown));
    input.tapKey(XK_Escape);
    ExitReport exit = waitForExit(kLongWait);
    EXPECT_TRUE(exit.exitedWith(0)) << exit.describe();
}

// An image whose pixels no texture can take (GLU crashed on it) as the ground, and FIFOs, which
// an ordinary open waits on for good, in place of the document image and the model.
struct HostileFiles : WorldScenario {
    fs::path scratch;
    std::string bomb = files::flatJpeg(30000, 30000);

    void SetUp() override {
        WorldScenario::SetUp();
        char pattern[] = "/tmp/orrelan-hostile-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        scratch = pattern;
        fs::path folder = scratch / "world", fifo = scratch / "fifo";
        fs::copy(worldDataPath(), folder, fs::copy_options::recursive);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        fs::copy_file(bomb, folder / "images/ground.jpg", fs::copy_options::overwrite_existing);
        for (const char* file : {"images/doc2.jpg", "Models/ship01.obj"}) {
            fs::remove(folder / file);
            fs::create_symlink(fifo, folder / file);  // the run's copy keeps the link
        }
        std::string saved = worldDataPath();
        setenv("ORRELAN_WORLD_DATA", folder.c_str(), 1);
        launched = launchFullScreen();
        setenv("ORRELAN_WORLD_DATA", saved.c_str(), 1);
    }

    void TearDown() override {
        WorldScenario::TearDown();
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    bool launched = false;
};

TEST_F(HostileFiles, AtStartAndSwappedInWhileRunningAreReportedAndTheWorldRunsOn) {
    ASSERT_TRUE(launched);
    ASSERT_TRUE(waitForScene(&shown)) << "the world never replaced the loading screen";
    parkPointer();
    ASSERT_TRUE(waitForObjectCount(101)) << seen();
    const std::string unopened = "LoadTexture: Error Loading file \"images/doc2.jpg\"!\nimages/doc2.jpg\n--Could not open file!\n";
    std::string out = program.outputSoFar();
    EXPECT_EQ(occurrences(out, "LoadTexture: Error Loading file \"images/ground.jpg\"!\nimages/ground.jpg\n--Uncategorized error\n"), 1)
        << out.substr(0, 600);
    EXPECT_EQ(occurrences(out, unopened), 100);
    EXPECT_EQ(occurrences(out, "Error opening file \"Models/ship01.obj\"\n"), 1);

    // A new parent's page comes from the FIFO; its first child's from the image too large.
    input.tapKey(XK_n);
    ASSERT_TRUE(waitForObjectCount(102)) << "n added no object: " << seen();
    EXPECT_EQ(occurrences(program.outputSoFar(), unopened), 101);
    fs::path document = fs::path(program.runFolder) / "images/doc2.jpg";
    fs::remove(document);
    fs::copy_file(bomb, document);
    ScreenPoint parent = project(CameraPose{}, kNewParentFromStartPose, screenWidth(), screenHeight());
    ASSERT_TRUE(openCollectionMenu(parent.x, parent.y)) << "no collection menu at the new parent";
    ASSERT_TRUE(chooseMenuItem("Add Child"));
    EXPECT_TRUE(waitForObjectCount(103)) << "\"Add Child\" added no object: " << seen();
    EXPECT_EQ(occurrences(program.outputSoFar(),
                          "LoadTexture: Error Loading file \"images/doc2.jpg\"!\nimages/doc2.jpg\n--Uncategorized error\n"),
              1);

    input.tapKey(XK_Escape);
    ExitReport exit = waitForExit(kLongWait);
    EXPECT_TRUE(exit.exitedWith(0)) << exit.describe();
}
