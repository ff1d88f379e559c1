// The two radial menus: which one a right click opens, and what their items do.
#include <cstdlib>
#include <vector>

#include "input/interaction_controller.h"
#include "menus/radial_menu.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

namespace {

const char* const kGeneralMenu = "general menu";
const char* const kCollectionMenu = "collection menu";

enum GeneralItem : int { ExitItem = 100, ToggleSkyItem = 200, ToggleGroundItem = 300, NewCollectionItem = 400 };
enum CollectionItem : int { AddChildItem = 100, AddTwentyItem = 150, SortGridItem = 200, SortSpiralItem = 300 };

const int kChildrenPerBatch = 20;

void addRingItem(RadialMenu& menu, const char* label, int id) {
    RadialMenuItem* item = new RadialMenuItem(label, id);
    if (!menu.addItem(item)) delete item;  // a refused item stays with us
}

}  // namespace

// The controller owns the menu it built last; the one before is released
// once nothing can read it any more.
void InteractionController::adoptMenu(RadialMenu* menu) {
    if (currentMenu && currentMenu != menu) {
        context->scene->forgetMenu(currentMenu);
        delete currentMenu;
    }
    currentMenu = menu;
}

void InteractionController::handleMenuRequest() {
    if (!menuRequested) return;
    Scene* scene = context->scene;
    WorldObject* result = scene->popPickResult();
    if (!result && scene->pickRequested) return;  // the frame has not picked yet

    if (!result) {
        menuRequested = false;
        menuCollection = nullptr;
        context->closeMenu(kCollectionMenu);
        RadialMenu* menu = new RadialMenu(kGeneralMenu, menuX, menuY, new RadialMenuItem("Exit", ExitItem));
        adoptMenu(menu);
        addRingItem(*menu, "Toggle Sky Texturing", ToggleSkyItem);
        addRingItem(*menu, "Toggle Ground Texturing", ToggleGroundItem);
        addRingItem(*menu, "Create new Collection", NewCollectionItem);
        generalMenuOpen = true;
        context->openMenu(menu);
        return;
    }

    Collection* match = nullptr;
    for (Collection* collection : collections) {
        if (collection->parent == result) {
            match = collection;
            break;
        }
    }
    menuCollection = match;
    menuRequested = false;
    if (!match) return;

    scene->closeMenu(kCollectionMenu);
    scene->closeMenu(kGeneralMenu);
    generalMenuOpen = false;
    RadialMenu* menu = new RadialMenu(kCollectionMenu, menuX, menuY, nullptr);
    adoptMenu(menu);
    addRingItem(*menu, "Add Child", AddChildItem);
    addRingItem(*menu, "Add 20 Children", AddTwentyItem);
    addRingItem(*menu, "Sort in Grid", SortGridItem);
    addRingItem(*menu, "Sort in Spiral", SortSpiralItem);
    context->openMenu(menu);
    collectionMenuOpen = true;
}

void InteractionController::handleMenuClick() {
    if (!menuClickPending) return;
    Scene* scene = context->scene;

    if (collectionMenuOpen) {
        if (menuHitId >= 0 && menuCollection) {
            const WorldObject& parent = *menuCollection->parent;
            // New children start on the parent's position, truncated to whole units.
            float px = static_cast<float>(static_cast<int>(parent.x));
            float py = static_cast<float>(static_cast<int>(parent.y));
            float pz = static_cast<float>(static_cast<int>(parent.z));
            switch (menuHitId) {
                case AddChildItem:
                    menuCollection->addChild(newDocument(px, py, pz));
                    break;
                case AddTwentyItem: {
                    std::vector<WorldObject*> batch;
                    for (int i = 0; i < kChildrenPerBatch; ++i) batch.push_back(newDocument(px, py, pz));
                    menuCollection->addChildren(batch);  // one layout for all twenty
                    break;
                }
                case SortGridItem:
                    menuCollection->layoutGrid();
                    break;
                case SortSpiralItem:
                    menuCollection->layoutSpiral();
                    break;
                default:
                    break;
            }
        }
        scene->closeMenu(kCollectionMenu);
        collectionMenuOpen = false;
    }

    if (generalMenuOpen) {
        switch (menuHitId) {
            case ExitItem:
                endRequested = true;
                break;
            case ToggleSkyItem:
                scene->skyTextured = !scene->skyTextured;
                break;
            case ToggleGroundItem:
                scene->groundTextured = !scene->groundTextured;
                break;
            case NewCollectionItem:
                createCollectionAtScreenCentre();
                break;
            default:
                break;
        }
        scene->closeMenu(kGeneralMenu);
        generalMenuOpen = false;
    }
    menuClickPending = false;
}
