// RadialMenu: a named pie menu with an optional centre item and up to ten
// ring items, laid out on a ring that is kept on the screen: of fixed sizes,
// or sized to its labels and the screen. Owns its items; opening and closing
// it belong to the scene.
#pragma once

#include <string>
#include <vector>

#include "menus/radial_menu_item.h"

constexpr size_t kMaxRingItems = 10;

struct RadialMenu {
    std::string name;     // key among the open menus
    float centerX = 0;    // window pixels from the left, fixed at construction
    float centerY = 0;    // window pixels from the bottom
    float offsetX = 0;    // shift that keeps the ring on the screen
    float offsetY = 0;
    float ringRadius = 80;
    RadialMenuItem* centerItem = nullptr;  // owned, may be null
    std::vector<RadialMenuItem*> items;    // owned ring items, at most ten
    // Set before the items are added. Off: the ring of fixed sizes, labels cut
    // to their discs. On: every label whole (on two lines where the screen
    // needs it), the discs as large as the widest label needs, the ring as
    // small as keeps them apart, and the whole ring on the screen.
    bool wholeLabels = false;

    // (x, y): GLUT window coordinates, y down, normally the pointer.
    RadialMenu(std::string name, int x, int y, RadialMenuItem* centerItem);
    ~RadialMenu();
    RadialMenu(const RadialMenu&) = delete;
    RadialMenu& operator=(const RadialMenu&) = delete;

    // False, leaving the item with the caller, when the ring is full or has the id.
    bool addItem(RadialMenuItem* item);
    void placeItems();
    void fitToLabels();  // wholeLabels' layout, in place of the fixed sizes
    void keepOnScreen();
    int hitTest(int x, int y) const;  // GLUT window coordinates; kNoMenuItem for none
    void draw() const;
};
