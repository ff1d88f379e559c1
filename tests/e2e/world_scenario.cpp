/*
 * Drives the program with pointer clicks and judges the result from screen captures. A step sends
 * its click, then polls until the picture matches, with the capture going to `shown`, which seen()
 * reads for failure messages. Opening a menu stores its item spots in `menu`, and chooseMenuItem
 * works from those, so a menu has to be opened first. Document positions come from the gallery
 * layout when galleryCount is positive and from startDocument otherwise.
 */
#include "world_scenario.h"

#include <algorithm>
#include <utility>

namespace e2e {

namespace {

// An item matches when its own label is a prefix of the wanted one, so an item cut to "Arra" is
// found by "Arrange"; the first such item wins.
const MenuItemSpot* findItem(const std::vector<MenuItemSpot>& items, const std::string& label) {
    for (const MenuItemSpot& item : items)
        if (label.rfind(item.label, 0) == 0) return &item;  // labels may be cut to fit their disc
    return nullptr;
}

}  // namespace

bool WorldScenario::startWorld() {
    if (!launchFullScreen(RunFolder::GeneratedWorld)) return false;
    if (!waitForScene(&shown)) {
        ADD_FAILURE() << "the world never replaced the loading screen";
        return false;
    }
    parkPointer();
    if (!waitForObjectCount(101)) {
        ADD_FAILURE() << "the world does not show 101 objects: " << seen();
        return false;
    }
    return true;
}

bool WorldScenario::waitUntilShown(const std::function<bool(const Image&)>& condition,
                                   std::chrono::milliseconds timeout) {
    return waitForScreen(condition, timeout, &shown);
}

// The parameter hides the member of the same name: with the default null the member is not
// updated, so pass &shown when seen() is to describe this wait.
bool WorldScenario::waitForScene(Image* shown, std::chrono::milliseconds timeout) {
    return OrrelanWorldTest::waitForScene(shown, timeout, [](const Image& now) { return !showsLoadingLine(now); });
}

bool WorldScenario::waitForObjectCount(int count) {
    return waitUntilShown(
        [&](const Image& screen) { return readObjectCount(screen) == count && !showsLoadingLine(screen); });
}

bool WorldScenario::menuShown(const std::vector<MenuItemSpot>& items, const Image& screen) const {
    return std::all_of(items.begin(), items.end(), [&](const MenuItemSpot& item) {
        return std::all_of(item.lines.begin(), item.lines.end(), [&](const MenuLabelLine& line) {
            return showsText(screen, BitmapFont::TimesRoman24, line.x, line.y, line.text);
        });
    });
}

bool WorldScenario::openMenuShowing(std::vector<MenuItemSpot> items, int x, int y) {
    menu = std::move(items);
    input.click(x, y, RightButton);
    return waitUntilShown([&](const Image& screen) { return menuShown(menu, screen); });
}

bool WorldScenario::openGeneralMenu(int x, int y) {
    return openMenuShowing(generalMenuAt(x, y, screenWidth(), screenHeight()), x, y);
}

bool WorldScenario::openGeneralMenuOfFiles(int x, int y) {
    return openMenuShowing(generalMenuOfFilesAt(x, y, screenWidth(), screenHeight()), x, y);
}

bool WorldScenario::openCollectionMenu(int x, int y) {
    return openMenuShowing(collectionMenuAt(x, y, screenWidth(), screenHeight()), x, y);
}

bool WorldScenario::chooseMenuItem(const std::string& label, float lower) {
    const MenuItemSpot* item = findItem(menu, label);
    if (!item) {
        ADD_FAILURE() << "no item \"" << label << "\" in the menu opened last";
        return false;
    }
    // With a radius of 40 and `lower` 0.5 the click lands 20 pixels under the centre; a fraction
    // of a pixel is dropped.
    input.click(item->x, item->y + static_cast<int>(lower * item->radius));
    const MenuLabelLine first = menu.front().lines.front();
    return waitUntilShown(
        [&](const Image& screen) { return !showsText(screen, BitmapFont::TimesRoman24, first.x, first.y, first.text); });
}

// The program's own layout says where a world of files puts its documents.
GalleryLayout WorldScenario::gallery() const {
    // Needs a positive galleryCount, which startCamera and documentPlace check first, since a
    // negative one would turn into a huge size_t. The cast to double keeps the aspect fractional:
    // 1024 by 768 gives 1.33, not 1.
    return GalleryLayout::forDocuments(static_cast<std::size_t>(galleryCount),
                                       static_cast<double>(screenWidth()) / screenHeight(), galleryPageAspect);
}

CameraPose WorldScenario::startCamera() const {
    if (galleryCount <= 0) return CameraPose{};
    Camera camera;
    gallery().aimStartCamera(camera);
    return {camera.x, camera.y, camera.z, camera.yaw, camera.pitch};
}

WorldPoint WorldScenario::documentPlace(int index) const {
    if (galleryCount <= 0) return startDocument(index);
    Point3 place = gallery().place(static_cast<std::size_t>(index));
    return {place.x, place.y, place.z};
}

ScreenPoint WorldScenario::startDocumentAt(int index) const {
    return project(startCamera(), documentPlace(index), screenWidth(), screenHeight());
}

Rect WorldScenario::startDocumentBox(int index) const {
    return boxAround(startCamera(), documentPlace(index), kDocumentSize, screenWidth(), screenHeight());
}

bool WorldScenario::pointerAt(int px, int py) const {
    Window root = None, child = None;
    int rootX = -1, rootY = -1, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    XQueryPointer(x.display, x.root(), &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons);
    return rootX == px && rootY == py;
}

std::string WorldScenario::seen() const {
    if (shown.pixels.empty()) return "nothing captured yet";
    return "object count " + std::to_string(readObjectCount(shown)) + ", red " +
           redBlob(shown, shown.bounds()).describe();
}

Blob redBlob(const Image& screen, Rect region) { return findBlob(screen, region, isSelectedRed); }

bool showsSelected(const Image& screen, Rect box) {
    Rect r = screen.clip(box);
    // A box of 100 by 50 needs 1000 red pixels of its 5000. The width test rejects a box clipped
    // to no width, for which 0 >= 0 would hold.
    return redBlob(screen, r).count * 5 >= r.width * r.height && r.width > 0;
}

bool showsUnselected(const Image& screen, Rect box) {
    Rect r = screen.clip(box);
    // A box of 5000 pixels may hold at most 49 red ones. Between that and a fifth neither function
    // is true, so one is not the negation of the other.
    return redBlob(screen, r).count * 100 < r.width * r.height;
}

// Clipping to both captures keeps the reads inside each when their sizes differ. `inside` leaves
// out the right and bottom edges, so an empty `except` excludes no pixel.
Blob changes(const Image& before, const Image& after, Rect region, Rect except) {
    auto inside = [](Rect r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height; };
    return findBlobWhere(after.clip(before.clip(region)), [&](int x, int y) {
        return !inside(except, x, y) && !isNear(before.at(x, y), after.at(x, y), 30);
    });
}

// One pixel off the mean by more than the tolerance is enough to fail, so a small mark counts
// although it hardly moves the mean.
bool isFlat(const Image& screen, Rect region, int tolerance) {
    Rgb mean = meanColour(screen, region);
    return countPixels(screen, region, [&](Rgb c) { return !isNear(c, mean, tolerance); }) == 0;
}

}  // namespace e2e
