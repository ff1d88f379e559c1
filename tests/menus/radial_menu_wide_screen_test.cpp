// Runs on a display 1280 pixels wide (see CMakeLists.txt).
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "gl_test.h"
#include "menus/radial_menu.h"

using WideScreenMenuTest = GlTest;

// 1240 + 230 + 150 = 1620 is 340 past the right edge: the ring is drawn and
// hit-tested around (900, 512) instead of (1240, 512).
TEST_F(WideScreenMenuTest, MenuAtTheRightEdgeIsShiftedForDrawingAndHitTests) {
    ASSERT_EQ(glutGet(GLUT_SCREEN_WIDTH), 1280);
    ASSERT_EQ(glutGet(GLUT_SCREEN_HEIGHT), 1024);
    std::unique_ptr<RadialMenu> menu(new RadialMenu("collection menu", 1240, 512, nullptr));
    menu->addItem(new RadialMenuItem("Add Child", 100));
    menu->addItem(new RadialMenuItem("Add 20 Children", 150));
    menu->addItem(new RadialMenuItem("Sort in Grid", 200));
    menu->addItem(new RadialMenuItem("Sort in Spiral", 300));
    EXPECT_EQ(menu->offsetX, -340);
    EXPECT_EQ(menu->offsetY, 0);

    clearTo(0, 0, 0);
    menu->draw();
    struct Place {
        int x, y;  // bottom-left origin
        int id;
    };
    const Place shifted[] = {{900, 742, 100}, {1130, 512, 150}, {900, 282, 200}, {670, 512, 300}};
    for (const Place& p : shifted) {
        // 40 below the centre, clear of the label.
        EXPECT_TRUE(pixelNear(readPixel(p.x, p.y - 40), 77, 89, 77)) << p.id;
        EXPECT_EQ(menu->hitTest(p.x, 1024 - p.y), p.id);
    }
    const Place unshifted[] = {{1240, 742, 100}, {1240, 282, 200}};
    for (const Place& p : unshifted) {
        EXPECT_TRUE(pixelNear(readPixel(p.x, p.y - 40), 0, 0, 0)) << p.id;
        EXPECT_EQ(menu->hitTest(p.x, 1024 - p.y), -1);
    }

    // The labels move with their discs: dark text over white, centred on each.
    clearTo(1, 1, 1);
    menu->draw();
    for (const Place& p : shifted) {
        Region region = readRegion(p.x - 100, p.y - 8, 200, 34);
        int left = 1 << 30, right = -1;
        for (int y = region.y; y < region.y + region.height; ++y)
            for (int x = region.x; x < region.x + region.width; ++x)
                if (region.at(x, y).r < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << p.id;
        EXPECT_NEAR((left + right) / 2.0, p.x, 4) << p.id;
    }
}
