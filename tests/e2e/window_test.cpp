// What a user sees of the program's window and its life: full screen, drawing frames, Escape.
#include "scenario.h"

#include <X11/Xutil.h>

#include <gtest/gtest.h>

using namespace e2e;

namespace {

struct WindowCase {
    RunFolder folder;
    int width;
    int height;
};

std::string describe(const WindowCase& c) {
    return describe(c.folder) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height);
}

void PrintTo(const WindowCase& c, std::ostream* out) { *out << describe(c); }

std::string caseName(const ::testing::TestParamInfo<WindowCase>& info) { return describe(info.param); }

std::vector<WindowCase> windowCases() {
    std::vector<WindowCase> cases = {{RunFolder::Empty, 1024, 768}, {RunFolder::Empty, 800, 600}};
    if (generatedWorldIsBuilt()) cases.push_back({RunFolder::GeneratedWorld, 1024, 768});
    return cases;
}

std::vector<RunFolder> runFolders() {
    std::vector<RunFolder> folders = {RunFolder::Empty};
    if (generatedWorldIsBuilt()) folders.push_back(RunFolder::GeneratedWorld);
    return folders;
}

}  // namespace

struct TheWindow : OrrelanWorldTest, ::testing::WithParamInterface<WindowCase> {
    TheWindow() {
        displayWidth = GetParam().width;
        displayHeight = GetParam().height;
    }
};

// Its class ties it to the menu entry (StartupWMClass) on the desktop.
TEST_P(TheWindow, IsTitledOrrelanWorldAndCoversTheWholeScreen) {
    launch(GetParam().folder);
    WindowInfo window = waitForFullScreenWindow();
    EXPECT_TRUE(window.coversScreen(displayWidth, displayHeight))
        << "window titled \"" << kWindowTitle << "\": " << window.describe();
    XClassHint hint{nullptr, nullptr};
    ASSERT_TRUE(window.found && XGetClassHint(x.display, window.id, &hint)) << "the window has no WM_CLASS";
    EXPECT_STREQ(hint.res_name, "orrelan-world");
    EXPECT_STREQ(hint.res_class, "orrelan-world");
    XFree(hint.res_name);
    XFree(hint.res_class);
}

INSTANTIATE_TEST_SUITE_P(Screens, TheWindow, ::testing::ValuesIn(windowCases()), caseName);

struct TheProgram : OrrelanWorldTest, ::testing::WithParamInterface<RunFolder> {};

// While the world moves frames come back to back: the FPS number, 0 for the first 50, then changes.
// At rest nothing is drawn: the screen stays as it is and the program takes next to no processor
// time (drawing, it takes more than a core: 14 ms a frame at 1024x768, 60 a second).
TEST_P(TheProgram, DrawsWhileTheWorldMovesAndRestsWhenItStops) {
    ASSERT_TRUE(launchFullScreen(GetParam()));
    Image first;
    ASSERT_TRUE(waitForScene(&first)) << "the world never replaced the loading screen";
    EXPECT_TRUE(fpsChangesWhileMoving(first)) << "the FPS number " << fpsNumber().describe() << " never changed";

    // The frames after the key's release drawn (a busy machine may hold them up): the screen still.
    Image still = capture();
    ASSERT_TRUE(waitFor([&] {
        pause(std::chrono::milliseconds(300));
        Image now = capture();
        bool same = countDifferences(still, now, still.bounds(), 0) == 0;
        still = std::move(now);
        return same;
    })) << "the screen never came to rest";
    double before = program.processorSeconds();
    pause(std::chrono::seconds(3));
    double used = program.processorSeconds() - before;
    EXPECT_LT(used, 0.15) << "seconds of processor time in 3 s at rest";
    EXPECT_EQ(countDifferences(still, capture(), still.bounds(), 0), 0) << "the screen changed at rest";
}

TEST_P(TheProgram, EscapeEndsItWithStatusZeroAndNoProcessLeft) {
    ASSERT_TRUE(launchFullScreen(GetParam()));
    input.tapKey(XK_Escape);
    ExitReport report = waitForExit(kLongWait);
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    EXPECT_TRUE(program.leftNoProcess());
    EXPECT_TRUE(waitForWindowGone(x.display, kWindowTitle, kLongWait));
}

INSTANTIATE_TEST_SUITE_P(RunFolders, TheProgram, ::testing::ValuesIn(runFolders()),
                         [](const ::testing::TestParamInfo<RunFolder>& info) { return describe(info.param); });
