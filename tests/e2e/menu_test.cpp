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

// A hand's jitter while the right button goes down: 1, 2, then 3 pixels at once, far from the
// centre the press warps the pointer to. It is a click, not a look: the menu opens.
TEST_F(GeneralMenu, OpensOnARightClickWhosePointerJittersAsTheButtonGoesDown) {
    ASSERT_TRUE(startWorld());
    const int kX = 300, kY = 250;
    menu = generalMenuAt(kX, kY, screenWidth(), screenHeight());
    XInput quick = input;
    quick.gap = std::chrono::milliseconds(0);
    quick.moveTo(kX, kY);
    quick.press(RightButton);
    for (int step = 0; step < 3; ++step) quick.moveBy(1, 0);
    quick.release(RightButton);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return menuShown(menu, screen); }))
        << "no general menu at (" << kX << ", " << kY << ") after a click with 3 pixels of jitter";
}

// A window 200 pixels shorter than the screen: the window manager goes, and the window is made
// shorter as a user might without one. The menu is drawn, kept and hit-tested in the window, so a
// click where no item is drawn runs nothing, and the item drawn under a click is the one that runs.
TEST_F(GeneralMenu, InAWindowShorterThanTheScreenTheItemDrawnUnderAClickRuns) {
    ASSERT_TRUE(startWorld());
    WindowInfo window = findWindow(x.display, kWindowTitle);
    ASSERT_TRUE(window.found);
    x.windowManager.stop();
    const Rect area{0, 0, screenWidth(), screenHeight() - 200};
    XMoveResizeWindow(x.display, window.id, 0, 0, area.width, area.height);
    XSync(x.display, False);
    auto windowShows = [&](const std::function<bool(const Image&)>& condition) {
        return waitFor([&] {
            shown = captureScreenArea(x.display, area);
            return condition(shown);
        });
    };
    ASSERT_TRUE(windowShows([](const Image& inWindow) { return readObjectCount(inWindow) == 101; }))
        << "the world is not drawn in the shorter window";

    const int kX = 400, kY = 300;
    menu = generalMenuAt(kX, kY, area.width, area.height);
    const MenuItemSpot exitItem = menu.front();
    input.click(kX, kY, RightButton);
    ASSERT_TRUE(windowShows([&](const Image& inWindow) { return menuShown(menu, inWindow); }))
        << "the general menu is not drawn where it belongs in the window";
    // Right of "Exit" and below the top item, clear of every disc drawn.
    input.click(exitItem.x + 100, exitItem.y - 60);
    ASSERT_TRUE(windowShows([&](const Image& inWindow) { return !menuShown(menu, inWindow); }))
        << "the click beside every item did not close the menu";
    EXPECT_TRUE(program.running()) << "a click where no item is drawn ran \"Exit\"";

    input.click(kX, kY, RightButton);
    ASSERT_TRUE(windowShows([&](const Image& inWindow) { return menuShown(menu, inWindow); }));
    input.click(exitItem.x, exitItem.y);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << "the click on the drawn \"Exit\": " << report.describe();
}
