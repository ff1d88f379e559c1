// A window shorter than the screen (see CMakeLists.txt for the screen): the menu is placed, kept
// on the window and hit-tested in the window's frame, so the item drawn under the pointer is the
// one the hit test reports.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gl_test.h"
#include "general_menu.h"

namespace {

const int kShorter = 200;

void ignoreReshape(int, int) {}
void ignoreDisplay() {}

struct ShortWindowMenuTest : GlTest {
    int fullHeight = 0;

    void SetUp() override {
        fullHeight = windowHeight();
        resizeTo(fullHeight - kShorter);
        GlTest::SetUp();
    }
    void TearDown() override { resizeTo(fullHeight); }

    static void resizeTo(int height) {
        // The application's callbacks reach for an application there is none of.
        glutReshapeFunc(ignoreReshape);
        glutDisplayFunc(ignoreDisplay);
        glutReshapeWindow(windowWidth(), height);
        for (int i = 0; i < 2000 && windowHeight() != height; ++i) glutMainLoopEvent();
        ASSERT_EQ(windowHeight(), height) << "the window manager did not resize the window";
        glViewport(0, 0, windowWidth(), height);
    }

    // Whether the menu's pale green covers the point (bottom-left origin), 40 below a label.
    static bool drawnAt(int x, int y) { return pixelNear(readPixel(x, y - 40), 77, 89, 77); }
};

}  // namespace

TEST_F(ShortWindowMenuTest, TheItemDrawnUnderThePointerIsTheItemHit) {
    const int height = windowHeight();
    ASSERT_EQ(glutGet(GLUT_SCREEN_HEIGHT), height + kShorter);
    // Away from the edges: Exit on the press point, Toggle Sky Texturing 230 above it.
    auto menu = generalMenu(400, 420);
    EXPECT_EQ(menu->offsetY, 0);
    clearTo(0, 0, 0);
    menu->draw();
    const int centreUp = height - 420;
    EXPECT_TRUE(drawnAt(400, centreUp)) << "Exit is not drawn under the press point";
    EXPECT_EQ(menu->hitTest(400, 420), 100);
    EXPECT_TRUE(drawnAt(400, centreUp + 230));
    EXPECT_EQ(menu->hitTest(400, 420 - 230), 200);
    // 200 below the centre lies between the two lower items and outside Exit: nothing is drawn
    // there and nothing is hit.
    EXPECT_FALSE(drawnAt(400, centreUp - 200 + 40));
    EXPECT_EQ(menu->hitTest(400, 420 + 200), -1);

    // Near the window's top the ring moves down to stay inside the window, not the screen:
    // (height - 60) + 230 + 150 passes the top edge by 320.
    auto high = generalMenu(400, 60);
    EXPECT_EQ(high->offsetY, -320);
    clearTo(0, 0, 0);
    high->draw();
    const int shiftedUp = height - 60 - 320;
    EXPECT_TRUE(drawnAt(400, shiftedUp + 230)) << "the top item is not drawn inside the window";
    EXPECT_EQ(high->hitTest(400, height - (shiftedUp + 230)), 200);
    EXPECT_EQ(high->hitTest(400, height - shiftedUp), 100);
}

namespace {

// A window 450 pixels high: too low for seven whole labels even on two lines.
struct LowWindowMenuTest : ShortWindowMenuTest {
    void SetUp() override {
        fullHeight = windowHeight();
        resizeTo(450);
        GlTest::SetUp();
    }
};

}  // namespace

TEST_F(LowWindowMenuTest, AMenuOfWholeLabelsShrinksWholeOntoAWindowTooLowForIt) {
    const int height = windowHeight();
    ASSERT_EQ(height, 450);
    const char* const labels[] = {"Toggle Sky Texturing", "Toggle Ground Texturing", "Create new Collection",
                                  "Arrange by Name", "Arrange by Date", "Arrange by Size", "Group Selected"};
    RadialMenu menu("general menu", 400, height - 1, new RadialMenuItem("Exit", 100));
    menu.wholeLabels = true;
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(menu.addItem(new RadialMenuItem(labels[i], 200 + i)));
    const float radius = menu.items[0]->radius;
    EXPECT_LT(radius, 80) << "not shrunk";
    const int shiftedX = static_cast<int>(menu.centerX + menu.offsetX);
    const int shiftedY = static_cast<int>(menu.centerY + menu.offsetY);
    for (size_t i = 0; i < menu.items.size(); ++i) {
        const RadialMenuItem& a = *menu.items[i];
        const float x = shiftedX + a.x, y = shiftedY + a.y;
        EXPECT_TRUE(y - a.radius >= 0 && y + a.radius <= height && x - a.radius >= 0) << a.label;
        const RadialMenuItem& b = *menu.items[(i + 1) % menu.items.size()];
        EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), a.radius + b.radius) << a.label << " and " << b.label;
        EXPECT_EQ(menu.hitTest(static_cast<int>(x), height - static_cast<int>(y)), a.id) << a.label;
    }
    // Drawn, the cut lines stay inside their discs: no ink below the lowest disc's centre by more than its radius.
    clearTo(1, 1, 1);
    menu.draw();
    int lowest = height;
    for (const RadialMenuItem* item : menu.items) lowest = std::min(lowest, static_cast<int>(shiftedY + item->y - radius));
    EXPECT_FALSE(findInk(readRegion(0, 0, windowWidth(), std::max(lowest, 1))).found()) << "ink below every disc";
}
