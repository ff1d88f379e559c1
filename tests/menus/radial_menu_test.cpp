#include "menus/radial_menu.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "general_menu.h"
#include "gl_test.h"
#include "scene/scene.h"
#include "scene/world_context.h"

namespace {

using RadialMenuTest = GlTest;

// The menus are ours to free: a menu frees its items with it.
std::unique_ptr<RadialMenu> menuWithRing(int ringItems, int x = 512, int y = 384) {
    std::unique_ptr<RadialMenu> menu(new RadialMenu("test menu", x, y, nullptr));
    for (int id = 1; id <= ringItems; ++id) menu->addItem(new RadialMenuItem("item " + std::to_string(id), id));
    return menu;
}

// Everything addItem may change, for comparing before and after.
std::vector<float> layoutOf(const RadialMenu& menu) {
    std::vector<float> layout = {menu.ringRadius, menu.offsetX, menu.offsetY};
    for (const RadialMenuItem* item : menu.items)
        layout.insert(layout.end(), {item->x, item->y, item->radius, static_cast<float>(item->id)});
    return layout;
}

// GLUT window coordinates (y down) of a ring item's centre, shift included.
int ringItemX(const RadialMenu& menu, size_t i) {
    return static_cast<int>(menu.centerX + menu.offsetX) + static_cast<int>(menu.items[i]->x);
}
int ringItemY(const RadialMenu& menu, size_t i) {
    int up = static_cast<int>(menu.centerY + menu.offsetY) + static_cast<int>(menu.items[i]->y);
    return glutGet(GLUT_SCREEN_HEIGHT) - up;
}

}  // namespace

TEST_F(RadialMenuTest, ConstructionPlacesTheCentreItemAtThePointer) {
    RadialMenu menu("general menu", 300, 200, new RadialMenuItem("Exit", 100));
    EXPECT_EQ(menu.name, "general menu");
    EXPECT_EQ(menu.centerX, 300);
    EXPECT_EQ(menu.centerY, windowHeight() - 200);
    EXPECT_EQ(menu.offsetX, 0);
    EXPECT_EQ(menu.offsetY, 0);
    EXPECT_EQ(menu.ringRadius, 80);
    EXPECT_TRUE(menu.items.empty());
    const RadialMenuItem& centre = *menu.centerItem;
    EXPECT_EQ(centre.x, 300);
    EXPECT_EQ(centre.y, windowHeight() - 200);
    EXPECT_EQ(centre.radius, 80);
    EXPECT_EQ(centre.label, "Exit");
    EXPECT_EQ(centre.id, 100);
    EXPECT_EQ(centre.red, 0.6f);
    EXPECT_EQ(centre.green, 0.7f);
    EXPECT_EQ(centre.blue, 0.6f);
    EXPECT_EQ(centre.alpha, 0.5f);
}

TEST_F(RadialMenuTest, RingLayoutDependsOnlyOnTheCount) {
    struct RingCase {
        int items;
        float ringRadius;
        float itemRadius;
    };
    const RingCase cases[] = {{1, 230, 150}, {2, 230, 150}, {3, 230, 150}, {4, 230, 150}, {5, 272.2f, 150},
                              {6, 300, 139}, {7, 300, 119}, {8, 300, 104}, {9, 300, 92},  {10, 300, 82}};
    for (const RingCase& c : cases) {
        std::unique_ptr<RadialMenu> menu = menuWithRing(c.items);
        ASSERT_EQ(menu->items.size(), static_cast<size_t>(c.items));
        EXPECT_NEAR(menu->ringRadius, c.ringRadius, 0.05f) << c.items;
        for (const RadialMenuItem* item : menu->items) EXPECT_EQ(item->radius, c.itemRadius) << c.items;
    }
}

TEST_F(RadialMenuTest, ItemsFollowClockwiseFromTheTop) {
    struct Position {
        float x, y;
    };
    // Truncated toward zero: with three items the lower two differ by a pixel.
    const std::vector<std::vector<Position>> cases = {
        {{0, 230}}, {{0, 230}, {199, -115}, {-199, -114}}, {{0, 230}, {230, 0}, {0, -230}, {-230, 0}}};
    for (const std::vector<Position>& positions : cases) {
        std::unique_ptr<RadialMenu> menu = menuWithRing(static_cast<int>(positions.size()));
        for (size_t i = 0; i < positions.size(); ++i) {
            EXPECT_EQ(menu->items[i]->x, positions[i].x) << positions.size() << " items, item " << i;
            EXPECT_EQ(menu->items[i]->y, positions[i].y) << positions.size() << " items, item " << i;
        }
    }
}

TEST_F(RadialMenuTest, EleventhItemAndDuplicateIdAreRefused) {
    struct RefusalCase {
        int ringItems;
        int newId;
    };
    const RefusalCase cases[] = {{10, 11}, {3, 2}, {10, 10}};
    for (const RefusalCase& c : cases) {
        std::unique_ptr<RadialMenu> menu = menuWithRing(c.ringItems);
        const std::vector<float> before = layoutOf(*menu);
        std::unique_ptr<RadialMenuItem> refused(new RadialMenuItem("another label", c.newId));
        EXPECT_FALSE(menu->addItem(refused.get())) << c.ringItems << " items, id " << c.newId;
        EXPECT_EQ(layoutOf(*menu), before) << c.ringItems << " items, id " << c.newId;
        // Still the caller's, untouched; freed here and not by the menu.
        EXPECT_EQ(refused->radius, 0);
    }
}

TEST_F(RadialMenuTest, KeepOnScreenShiftsTheRingBackOntoTheScreen) {
    ASSERT_EQ(glutGet(GLUT_SCREEN_WIDTH), 1024);
    ASSERT_EQ(glutGet(GLUT_SCREEN_HEIGHT), 768);
    struct ShiftCase {
        int items, x, y;
        float offsetX, offsetY;
    };
    const ShiftCase cases[] = {
        {4, 512, 384, 0, 0},      // 384 + 230 + 150 = 764 fits
        {4, 40, 384, 340, 0},     // sticks out on the left
        {4, 1000, 384, -356, 0},  // on the right
        {4, 512, 40, 0, -340},    // at the top
        {4, 512, 728, 0, 340},    // at the bottom
        {4, 40, 40, 340, -340},
        {6, 512, 384, 0, -55},  // taller than the screen: aligned with the top
    };
    for (const ShiftCase& c : cases) {
        std::unique_ptr<RadialMenu> menu = menuWithRing(c.items, c.x, c.y);
        EXPECT_EQ(menu->offsetX, c.offsetX) << c.x << ',' << c.y;
        EXPECT_EQ(menu->offsetY, c.offsetY) << c.x << ',' << c.y;
        EXPECT_EQ(menu->hitTest(ringItemX(*menu, 0), ringItemY(*menu, 0)), 1) << c.x << ',' << c.y;
    }

    // "Exit" moves with the ring: a click on it where it is drawn hits it, one where the
    // menu was opened does not.
    struct Opening {
        int x, y;
    };
    const Opening corners[] = {{40, 40}, {1000, 384}, {512, 740}};
    for (Opening at : corners) {
        std::unique_ptr<RadialMenu> menu = generalMenu(at.x, at.y);
        int shiftedX = at.x + static_cast<int>(menu->offsetX);
        int shiftedY = at.y - static_cast<int>(menu->offsetY);  // GLUT y grows downward
        ASSERT_GT(std::hypot(menu->offsetX, menu->offsetY), 80) << at.x << ',' << at.y;
        EXPECT_EQ(menu->hitTest(shiftedX, shiftedY), 100) << at.x << ',' << at.y;
        EXPECT_NE(menu->hitTest(at.x, at.y), 100) << at.x << ',' << at.y;
    }

    RadialMenu empty("empty", 5, 5, nullptr);
    empty.keepOnScreen();
    EXPECT_EQ(empty.offsetX, 0);
    EXPECT_EQ(empty.offsetY, 0);
}

TEST_F(RadialMenuTest, GeneralMenuHitTests) {
    std::unique_ptr<RadialMenu> menu = generalMenu(512, 384);
    ASSERT_EQ(menu->offsetX, 0);
    ASSERT_EQ(menu->offsetY, 0);
    struct HitCase {
        int x, y, id;
    };
    const HitCase cases[] = {
        {512, 384, 100},        // the opening position
        {512, 384 - 230, 200},  // straight above
        {512, 384 + 230, -1},   // straight below: between the lower two
        {512 + 80, 384, 100},   // on the centre item's rim
        {512 + 81, 384, -1},
        {512, 384 - 380, 200},  // on the top item's rim
        {512, 384 - 381, -1},
    };
    for (const HitCase& c : cases) EXPECT_EQ(menu->hitTest(c.x, c.y), c.id) << c.x << ',' << c.y;
    for (size_t i = 0; i < menu->items.size(); ++i)
        EXPECT_EQ(menu->hitTest(ringItemX(*menu, i), ringItemY(*menu, i)), menu->items[i]->id) << i;
}

// With ring radius 230, item radius 150 and centre radius 80 the point 80
// above the centre lies on both rims.
TEST_F(RadialMenuTest, ItemsWithoutIdAreNeverReported) {
    struct IdCase {
        int centreId;
        int ringIds[2];
        float ringRadius;  // widened so that both ring items cover the centre
        int y;             // GLUT y of the click, x at the centre
        int expected;
    };
    const IdCase cases[] = {
        {-1, {7, 8}, 150, 384 - 80, 7},
        {-1, {7, 8}, 150, 384, -1},
        {5, {7, 8}, 150, 384 - 80, 5},
        {-1, {-1, 8}, 150, 384 - 80, -1},
        {-1, {-1, 8}, 300, 384, 8},
        {-1, {7, 8}, 300, 384, 7},
    };
    for (const IdCase& c : cases) {
        RadialMenu menu("ids", 512, 384, new RadialMenuItem("centre", c.centreId));
        for (int id : c.ringIds) ASSERT_TRUE(menu.addItem(new RadialMenuItem("ring", id)));
        for (RadialMenuItem* item : menu.items) item->radius = c.ringRadius;
        EXPECT_EQ(menu.hitTest(512, c.y), c.expected)
            << "centre " << c.centreId << ", ring " << c.ringIds[0] << ' ' << c.ringIds[1] << ", y " << c.y;
    }
}

TEST_F(RadialMenuTest, OpeningAMenuReplacesTheOneOfTheSameName) {
    Camera camera;
    Scene scene(&camera);
    WorldContext context{&scene, &camera};
    std::unique_ptr<RadialMenu> first = generalMenu(300, 300);
    RadialMenu collection("collection menu", 600, 300, nullptr);
    std::unique_ptr<RadialMenu> second = generalMenu(500, 400);

    context.openMenu(first.get());
    context.openMenu(&collection);
    context.openMenu(second.get());
    EXPECT_EQ(scene.openMenus, (std::deque<RadialMenu*>{&collection, second.get()}));
}

TEST_F(RadialMenuTest, ClosingTakesTheMenuOutWithoutDestroyingIt) {
    Camera camera;
    Scene scene(&camera);
    WorldContext context{&scene, &camera};
    std::unique_ptr<RadialMenu> general = generalMenu(512, 384);
    RadialMenu collection("collection menu", 600, 300, nullptr);
    context.openMenu(general.get());
    context.openMenu(&collection);
    const std::deque<RadialMenu*> both = scene.openMenus;

    for (const char* name : {"General menu", "", "other"}) {
        EXPECT_FALSE(context.closeMenu(name)) << name;
        EXPECT_EQ(scene.openMenus, both) << name;
    }
    EXPECT_TRUE(context.closeMenu("general menu"));
    EXPECT_EQ(scene.openMenus, std::deque<RadialMenu*>{&collection});
    EXPECT_FALSE(scene.closeMenu("general menu"));
    // Closed, not freed: the controller may still hit-test it.
    EXPECT_EQ(general->hitTest(512, 384), 100);

    EXPECT_TRUE(scene.forgetMenu(&collection));
    EXPECT_FALSE(scene.forgetMenu(&collection));
    EXPECT_TRUE(scene.openMenus.empty());
}

// Under the address sanitizer a leaked or doubly freed item fails this test.
TEST_F(RadialMenuTest, MenuFreesItsItemsAndLeavesRefusedOnesToTheCaller) {
    RadialMenu* menu = new RadialMenu("general menu", 512, 384, new RadialMenuItem("Exit", 100));
    for (int id = 1; id <= 10; ++id) menu->addItem(new RadialMenuItem("ring", id));
    RadialMenuItem* refused = new RadialMenuItem("ring", 11);
    EXPECT_FALSE(menu->addItem(refused));
    delete menu;
    EXPECT_EQ(refused->id, 11);
    delete refused;
}
