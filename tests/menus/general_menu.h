// The "general menu" built exactly as the controller builds it, for the menu
// tests; the caller owns it, and it frees its items.
#pragma once

#include <memory>

#include "menus/radial_menu.h"

inline std::unique_ptr<RadialMenu> generalMenu(int x, int y) {
    std::unique_ptr<RadialMenu> menu(new RadialMenu("general menu", x, y, new RadialMenuItem("Exit", 100)));
    menu->addItem(new RadialMenuItem("Toggle Sky Texturing", 200));
    menu->addItem(new RadialMenuItem("Toggle Ground Texturing", 300));
    menu->addItem(new RadialMenuItem("Create new Collection", 400));
    return menu;
}
