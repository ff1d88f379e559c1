// The general menu: where a right click on empty ground opens it, and its "Exit".
#include "world_scenario.h"

#include <gtest/gtest.h>

using namespace e2e;

using GeneralMenu = WorldScenario;

TEST_F(GeneralMenu, OpensCentredAtARightClickOnEmptyGroundAndExitEndsTheProgram) {
    ASSERT_TRUE(startWorld());
    // Near the lower right corner the whole menu moves inward to keep its ring on the screen.
    ASSERT_TRUE(openGeneralMenu(900, 680)) << "no general menu near (900, 680), shifted onto the screen";

    // Away from the edges "Exit" lies on the click, the ring around it; it replaces the open one.
    ASSERT_TRUE(openGeneralMenu(420, 381)) << "no general menu centred at (420, 381)";
    EXPECT_FALSE(menuShown(generalMenuAt(900, 680, screenWidth(), screenHeight()), shown))
        << "the first menu is still shown";

    input.click(420, 381);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    EXPECT_EQ(report.out, "");
}
