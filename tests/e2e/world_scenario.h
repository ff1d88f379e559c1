// The steps the world's scenarios share: start the generated world and wait for it, read the
// object count, open a radial menu and choose an item, find the start-up documents, see the red
// of the selection. Each step waits by polling and keeps its last capture for failure messages.
#pragma once

#include "scenario.h"
#include "screen_text.h"
#include "world_view.h"

#include "scene/gallery_layout.h"

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// Where the pointer rests when it must be out of the way: the top right corner, in the sky.
constexpr int kParkX = 1010, kParkY = 12;

struct WorldScenario : OrrelanWorldTest {
    Image shown;                       // the last capture a step looked at
    std::vector<MenuItemSpot> menu;    // the items of the menu opened last

    // Starts the program in the generated world, waits for the world with 101 objects and parks
    // the pointer. Records a failure and returns false when it does not get there.
    bool startWorld();

    // The world drawn and, for a world of files, filled in: its progress line gone.
    bool waitForScene(Image* shown = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(150));

    bool waitUntilShown(const std::function<bool(const Image&)>& condition,
                        std::chrono::milliseconds timeout = kLongWait);
    bool waitForObjectCount(int count);

    // Right click at (x, y), then wait until every label of that menu shows where it belongs.
    bool openGeneralMenu(int x, int y);
    bool openGeneralMenuOfFiles(int x, int y);  // a world of files' general menu, with its arrange items
    bool openMenuShowing(std::vector<MenuItemSpot> items, int x, int y);  // the right click, then these items
    bool openCollectionMenu(int x, int y);
    bool menuShown(const std::vector<MenuItemSpot>& items, const Image& screen) const;
    // Left click on the item of `menu` with that label, then wait until the menu has closed.
    // (The click's release also picks what lies under it, so the selection changes.) `lower`:
    // that fraction of the item's radius below its centre, to click clear of what stands there.
    bool chooseMenuItem(const std::string& label, float lower = 0);

    // The documents of a world of files, which stand in its gallery; 0 for the seed's world.
    int galleryCount = 0;
    double galleryPageAspect = 1;  // of the pages its cells hold: GalleryLayout::cellAspectFor the folder's
    GalleryLayout gallery() const;
    CameraPose startCamera() const;
    WorldPoint documentPlace(int index) const;
    // Where the start-up camera sees document i, and a box around its page.
    ScreenPoint startDocumentAt(int index) const;
    Rect startDocumentBox(int index) const;

    void parkPointer() const { input.moveTo(kParkX, kParkY); }
    bool pointerAt(int px, int py) const;  // where the display has the pointer now
    Rect wholeScreen() const { return {0, 0, screenWidth(), screenHeight()}; }
    // The object count and the red selection blob of the last capture, for failure messages.
    std::string seen() const;
};

// A page shows the selection's tint when a fifth of its box is red (its text lines stay dark);
// it shows none when hardly a pixel is.
bool showsSelected(const Image& screen, Rect box);
bool showsUnselected(const Image& screen, Rect box);
Blob redBlob(const Image& screen, Rect region);

// The pixels of `region`, outside `except`, that changed by more than a little, and their centre:
// where something appeared (the pointer's faint disc is too faint to count).
Blob changes(const Image& before, const Image& after, Rect region, Rect except = {});

// Every pixel of the region within `tolerance` of its mean: a flat colour, no image on it.
bool isFlat(const Image& screen, Rect region, int tolerance = 6);

}  // namespace e2e
