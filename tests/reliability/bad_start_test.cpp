// The real program started on a run folder with broken files carries on: it reports them and
// shows the rest of the world. The full table of broken files runs in process (bad_data_test).
#include "scenario.h"
#include "test_files.h"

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
