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

// The scene finds an open menu by its name, so opening and closing must use the same string.
const char* const kGeneralMenu = "general menu";
const char* const kCollectionMenu = "collection menu";

// Ids need to differ only within one menu: 100 is Exit here and Add Child in CollectionItem. A hit
// id therefore means nothing until the open flags tell which menu it came from.
enum GeneralItem : int {
    ExitItem = 100,
    ToggleSkyItem = 200,
    ToggleGroundItem = 300,
    NewCollectionItem = 400,
    ArrangeByNameItem = 500,
    ArrangeByDateItem = 600,
    ArrangeBySizeItem = 700,
    GroupSelectedItem = 800
};
enum CollectionItem : int { AddChildItem = 100, AddTwentyItem = 150, SortGridItem = 200, SortSpiralItem = 300 };

const int kChildrenPerBatch = 20;

struct MenuEntry {
    const char* label;  // the item's text, and the name of its step in the history
    int id;
};

// Table order is ring order: placeItems puts the first entry straight above the centre and the
// rest clockwise, so Add Child is at the top and Sort in Grid at the bottom.
const MenuEntry kCollectionItems[] = {
    {"Add Child", AddChildItem}, {"Add 20 Children", AddTwentyItem}, {"Sort in Grid", SortGridItem}, {"Sort in Spiral", SortSpiralItem}};

// A world of files' general menu has these after the three every world has.
const MenuEntry kFilesItems[] = {{"Arrange by Name", ArrangeByNameItem},
                                 {"Arrange by Date", ArrangeByDateItem},
                                 {"Arrange by Size", ArrangeBySizeItem},
                                 {"Group Selected", GroupSelectedItem}};

const char* collectionItemLabel(int id) {
    for (const MenuEntry& entry : kCollectionItems)
        if (entry.id == id) return entry.label;
    return nullptr;
}

// Once accepted, the item belongs to the menu, whose destructor deletes it. addItem refuses an
// eleventh ring item or an id already on the ring.
void addRingItem(RadialMenu& menu, const char* label, int id) {
    RadialMenuItem* item = new RadialMenuItem(label, id);
    if (!menu.addItem(item)) delete item;  // a refused item stays with us
}

}  // namespace

// The controller owns the menu it built last; the one before is released
// once nothing can read it any more.
void InteractionController::adoptMenu(RadialMenu* menu) {
    // Adopting the current menu again must not delete it. The scene drops its pointer while the
    // old menu still exists.
    if (currentMenu && currentMenu != menu) {
        context->scene->forgetMenu(currentMenu);
        delete currentMenu;
    }
    currentMenu = menu;
}

// A request can take several calls: it stays pending until the pick is answered, then opens the
// general menu over empty space or the collection menu over a collection's parent.
void InteractionController::handleMenuRequest() {
    if (!menuRequested) return;
    Scene* scene = context->scene;
    WorldObject* result = scene->popPickResult();
    // A null result is ambiguous: while pickRequested is set it means no answer yet, afterwards
    // that nothing was hit.
    if (!result && scene->pickRequested) return;  // the frame has not picked yet

    if (!result) {
        menuRequested = false;
        // With this null, a collectionMenuOpen flag left set makes the next click skip the
        // collection commands, so ids such as 100 are read only as general items.
        menuCollection = nullptr;
        context->closeMenu(kCollectionMenu);
        RadialMenu* menu = new RadialMenu(kGeneralMenu, menuX, menuY, new RadialMenuItem("Exit", ExitItem));
        adoptMenu(menu);
        // addItem reads this flag at each call to choose the layout, so it must be set before the
        // first ring item.
        menu->wholeLabels = worldOfFiles;  // seven items do not fit the fixed ring whole
        addRingItem(*menu, "Toggle Sky Texturing", ToggleSkyItem);
        addRingItem(*menu, "Toggle Ground Texturing", ToggleGroundItem);
        addRingItem(*menu, "Create new Collection", NewCollectionItem);
        if (worldOfFiles)
            for (const MenuEntry& entry : kFilesItems) addRingItem(*menu, entry.label, entry.id);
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
    // An object that is no collection's parent opens nothing and leaves an open menu as it was.
    if (!match) return;

    scene->closeMenu(kCollectionMenu);
    scene->closeMenu(kGeneralMenu);
    generalMenuOpen = false;
    // Without a centre item the middle is empty: four discs of radius 150 on a ring of 230 leave
    // 80 pixels around the centre where hitTest finds no item.
    RadialMenu* menu = new RadialMenu(kCollectionMenu, menuX, menuY, nullptr);
    adoptMenu(menu);
    for (const MenuEntry& entry : kCollectionItems) addRingItem(*menu, entry.label, entry.id);
    context->openMenu(menu);
    collectionMenuOpen = true;
}

// One click ends the menu whether or not it hit an item.
void InteractionController::handleMenuClick() {
    if (!menuClickPending) return;
    Scene* scene = context->scene;

    if (collectionMenuOpen) {
        if (menuHitId >= 0 && menuCollection) {
            const WorldObject& parent = *menuCollection->parent;
            // New children start on the parent's position, truncated to whole units.
            float px = static_cast<float>(static_cast<int>(parent.x));
            // The cast drops the fraction towards zero: 7.9 becomes 7 and -2.7 becomes -2.
            float py = static_cast<float>(static_cast<int>(parent.y));
            float pz = static_cast<float>(static_cast<int>(parent.z));
            // An unknown id gives null, and then neither begin nor end runs, which keeps the
            // history calls paired.
            const char* label = collectionItemLabel(menuHitId);
            if (label) {
                history.begin(label, menuHitId == AddChildItem || menuHitId == AddTwentyItem);
                history.touchCollection(menuCollection);
                history.notePlaces();
            }
            switch (menuHitId) {
                case AddChildItem: {
                    WorldObject* child = newDocument(px, py, pz);
                    history.touchNew(child);
                    // A grid or spiral collection is laid out again here, so the child glides from
                    // the parent's position to its place.
                    menuCollection->addChild(child);
                    break;
                }
                case AddTwentyItem: {
                    std::vector<WorldObject*> batch;
                    for (int i = 0; i < kChildrenPerBatch; ++i) {
                        batch.push_back(newDocument(px, py, pz));
                        history.touchNew(batch.back());
                    }
                    menuCollection->addChildren(batch);  // one layout for all twenty
                    break;
                }
                case SortGridItem:
                    // Also makes the grid the layout for later additions and removals. Twenty
                    // children get 7 columns of 5 cells, pitch 4; with the parent on whole
                    // coordinates at height 12 or more, the four cells nearest it are skipped,
                    // leaving 31.
                    menuCollection->layoutGrid();
                    break;
                case SortSpiralItem:
                    menuCollection->layoutSpiral();
                    break;
                default:
                    break;
            }
            if (label) history.end();
        }
        scene->closeMenu(kCollectionMenu);
        collectionMenuOpen = false;
    }

    if (generalMenuOpen) {
        // A miss, -1, falls to the default and only closes the menu.
        switch (menuHitId) {
            case ExitItem:
                endRequested = true;
                break;
            case ToggleSkyItem:
                toggleSwitch(scene->skyTextured, "Toggle Sky Texturing");
                break;
            case ToggleGroundItem:
                toggleSwitch(scene->groundTextured, "Toggle Ground Texturing");
                break;
            case NewCollectionItem:
                createCollectionAtScreenCentre();
                break;
            case ArrangeByNameItem:
                arrangeDocuments(ArrangeOrder::Name, "Arrange by Name");
                break;
            case ArrangeByDateItem:
                arrangeDocuments(ArrangeOrder::Date, "Arrange by Date");
                break;
            case ArrangeBySizeItem:
                arrangeDocuments(ArrangeOrder::Size, "Arrange by Size");
                break;
            case GroupSelectedItem:
                // Groups the selection saved in selectionAtMenuPress, not the current one, so the
                // list may be cleared only after this switch.
                groupSelected(selectionAtMenuPress);
                break;
            default:
                break;
        }
        scene->closeMenu(kGeneralMenu);
        generalMenuOpen = false;
    }
    selectionAtMenuPress.clear();
    menuClickPending = false;
}
