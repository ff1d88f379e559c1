// The package unpacked as apt would lay it out, into a temporary root: its launcher, started
// from another folder, finds the packaged run folder and starts the populated world.
#include "package_support.h"
#include "world_scenario.h"

#include <gtest/gtest.h>

using namespace e2e;

using PackagedLauncher = WorldScenario;

TEST_F(PackagedLauncher, StartsThePopulatedWorldFromAnotherFolder) {
    package::ExtractedPackage extracted;
    ASSERT_FALSE(extracted.root.empty()) << extracted.failure;

    // The program's working directory starts as an empty folder: only the launcher finds the files.
    program.start(extracted.root + "/usr/bin/orrelan-world", "", x.displayName);
    WindowInfo window = waitForFullScreenWindow();
    ASSERT_TRUE(window.coversScreen(screenWidth(), screenHeight())) << window.describe();
    ASSERT_TRUE(waitFor([&] { return hasInputFocus(x.display, window.id); })) << "the window has no focus";
    ASSERT_TRUE(waitForScene(&shown)) << "the world never replaced the loading screen";
    parkPointer();
    EXPECT_TRUE(waitForObjectCount(101)) << seen();
    EXPECT_FALSE(isFlat(shown, startDocumentBox(0))) << "document 0 shows no page image";

    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    EXPECT_EQ(report.out, "") << "the packaged program did not find its files";
}
