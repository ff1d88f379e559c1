// Starting the program: the progress screen while the world loads, then the world with its 101
// objects; with nothing to load, one report per missing file and still a world that answers.
#include "world_scenario.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

const std::string kCaption = "Loading Objects and Textures...";

bool isProgressGreen(Rgb c) { return c.r < 16 && c.b < 16 && c.g > 112 && c.g < 144; }
bool isWhite(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// The percentages the loading pass shows: 0 twice, then after documents 0, 4, ..., 96.
std::vector<std::string> shownPercentages() {
    std::vector<std::string> texts = {"0 %"};
    for (int document = 0; document < 100; document += 4) {
        float fraction = (document + 2) / 101.0f;
        texts.push_back(std::to_string(static_cast<int>(fraction * 100)) + " %");
    }
    return texts;
}

// The bottom of the screen, where the progress screen draws: as an image of its own whose
// bottom row is the screen's, so that positions from the bottom stay the same.
constexpr int kProgressRows = 220;

// Black, the caption centred 150 pixels above the bottom, the bar's green top edge from a tenth
// to nine tenths of the width, and one of the percentages in white from the middle. Says what
// is missing, or nothing.
std::string progressScreenProblem(const Image& bottom) {
    int w = bottom.width;
    int captionX = w / 2 - textMask(BitmapFont::Helvetica18, kCaption).advance / 2;
    int wrongPixels = textMismatches(bottom, BitmapFont::Helvetica18, captionX, 150, kCaption, isProgressGreen);
    if (wrongPixels != 0) return "no caption (" + std::to_string(wrongPixels) + " pixels differ)";
    Rect topEdge = rectFromBottomLeft(w / 10, 99, 8 * w / 10, 1, bottom.height);
    if (countPixels(bottom, topEdge, isProgressGreen) != topEdge.width) return "no green bar";
    Rect above = rectFromBottomLeft(0, 180, w, kProgressRows - 180, bottom.height);
    if (countPixels(bottom, above, [](Rgb c) { return !isDark(c, 8); }) != 0) return "not black above the caption";
    for (const std::string& percentage : shownPercentages())
        if (showsText(bottom, BitmapFont::Helvetica18, w / 2, 70, percentage, isWhite)) return "";
    return "no percentage";
}

std::string missingTextureReport(const std::string& path) {
    return "LoadTexture: Error Loading file \"" + path + "\"!\n" + path + "\n--Could not open file!\n";
}

// In load order: the six sky faces and the ground, the model, then the document image 100 times.
std::string reportsForAnEmptyRunFolder() {
    std::string text;
    for (const char* name : {"posX", "posY", "posZ", "negX", "negY", "negZ", "ground"})
        text += missingTextureReport(std::string("images/") + name + ".jpg");
    text += "Error opening file \"Models/ship01.obj\"\n";
    for (int i = 0; i < 100; ++i) text += missingTextureReport("images/doc2.jpg");
    return text;
}

}  // namespace

using StartUp = WorldScenario;

TEST_F(StartUp, ShowsTheProgressScreenThenTheWorldWith101ObjectsAndPrintsNothing) {
    // The glyphs are drawn once per process: now, so that the first looks below are not held up.
    textMask(BitmapFont::Helvetica18, kCaption);
    launch(RunFolder::GeneratedWorld);
    // The progress frames may last only a moment: look at the bottom only, as often as that
    // can be read. For a failure message, keep the greenest look.
    Rect bottom{0, screenHeight() - kProgressRows, screenWidth(), kProgressRows};
    std::string problem = "nothing captured";
    int mostGreen = -1;
    bool sawProgress = waitUntil(
        [&] {
            Image now = captureScreenArea(x.display, bottom);
            std::string nowProblem = progressScreenProblem(now);
            int green = countPixels(now, now.bounds(), isProgressGreen);
            if (green > mostGreen) {
                mostGreen = green;
                problem = nowProblem;
            }
            return nowProblem.empty() || !program.running();
        },
        std::chrono::seconds(150), std::chrono::milliseconds(1));
    EXPECT_TRUE(sawProgress && program.running()) << "no progress screen was seen: " << problem;

    ASSERT_TRUE(waitForScene(&shown)) << "the world never replaced the loading screen";
    EXPECT_TRUE(waitForObjectCount(101)) << seen();
    EXPECT_FALSE(isFlat(shown, startDocumentBox(0))) << "document 0 shows no page image";

    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    EXPECT_EQ(report.out, "");
}

TEST_F(StartUp, WithAnEmptyRunFolderReportsEachMissingFileInLoadOrderAndStillStartsAWorldThatAnswers) {
    ASSERT_TRUE(launchFullScreen(RunFolder::Empty));
    ASSERT_TRUE(waitForScene(&shown)) << "the world never replaced the loading screen";
    parkPointer();
    EXPECT_TRUE(waitForObjectCount(101)) << seen();
    EXPECT_EQ(program.outputSoFar(), reportsForAnEmptyRunFolder());

    // Untextured: a flat light grey sky, and plain squares for the documents.
    Rect sky{100, 40, screenWidth() - 300, screenHeight() / 4};
    EXPECT_TRUE(isFlat(shown, sky, 2)) << "sky " << meanColour(shown, sky).describe();
    EXPECT_TRUE(isNear(meanColour(shown, sky), {237, 237, 237}, 3)) << meanColour(shown, sky).describe();
    Rect page = startDocumentBox(0);
    Rect inside{page.x + page.width / 4, page.y + page.height / 4, page.width / 2, page.height / 2};
    EXPECT_TRUE(isFlat(shown, inside)) << "document 0 is not a plain square";

    EXPECT_TRUE(openGeneralMenu(420, 381)) << "a right click opened no general menu";
    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    EXPECT_EQ(report.out, reportsForAnEmptyRunFolder());
}

// The same start under each window manager people use: the picture must cover the screen from
// (0, 0), with nothing of the manager's over it, and the pointer must land where it is drawn.
struct StartUpUnder : WorldScenario, ::testing::WithParamInterface<WindowManager> {
    StartUpUnder() { x.manager = GetParam(); }
};

TEST_P(StartUpUnder, TheManagerShowsTheWindowFullScreenAtTheOriginAndTheMenuOpensWhereClicked) {
    ASSERT_TRUE(launchFullScreen(RunFolder::Empty));
    ASSERT_TRUE(waitForScene(&shown)) << "the world never replaced the loading screen";
    parkPointer();
    // The top rows are sky (a title bar or panel there would not be); the bottom line is the count.
    Rect topRows{0, 0, screenWidth() - 100, 30};
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return isFlat(screen, topRows, 2) && isNear(meanColour(screen, topRows), {237, 237, 237}, 3);
    })) << "top rows " << meanColour(shown, topRows).describe();
    EXPECT_TRUE(waitForObjectCount(101)) << seen();

    EXPECT_TRUE(openGeneralMenu(420, 381)) << "a right click opened no general menu";
    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StartUpUnder,
                         ::testing::Values(WindowManager::Openbox, WindowManager::Fluxbox, WindowManager::IceWm,
                                           WindowManager::I3, WindowManager::Jwm, WindowManager::Awesome),
                         [](const ::testing::TestParamInfo<WindowManager>& info) { return describe(info.param); });
