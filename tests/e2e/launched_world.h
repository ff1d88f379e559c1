// What an installed launcher must do, however it was installed: started on the test's display
// from an empty folder, bring up the populated world full screen, and end cleanly on Escape
// with nothing reported missing.
#pragma once

#include "world_scenario.h"

#include <string>
#include <vector>

namespace e2e {

inline void expectLauncherStartsThePopulatedWorld(WorldScenario& scenario, const std::string& launcher,
                                                  const std::vector<std::string>& environment = {}) {
    // The working directory is an empty folder: only the launcher's change of folder finds the files.
    scenario.program.start(launcher, "", scenario.x.displayName, {}, environment);
    WindowInfo window = scenario.waitForFullScreenWindow();
    ASSERT_TRUE(window.coversScreen(scenario.screenWidth(), scenario.screenHeight())) << window.describe();
    ASSERT_TRUE(scenario.waitFor([&] { return hasInputFocus(scenario.x.display, window.id); }))
        << "the window has no focus";
    ASSERT_TRUE(scenario.waitForScene(&scenario.shown)) << "the world never replaced the loading screen";
    scenario.parkPointer();
    EXPECT_TRUE(scenario.waitForObjectCount(101)) << scenario.seen();
    EXPECT_FALSE(isFlat(scenario.shown, scenario.startDocumentBox(0))) << "document 0 shows no page image";

    scenario.input.tapKey(XK_Escape);
    ExitReport report = scenario.waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    EXPECT_EQ(report.out, "") << "the installed program did not find its files";
}

}  // namespace e2e
