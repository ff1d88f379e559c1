#include "menus/radial_menu.h"

#include <algorithm>
#include <cmath>

#include "menus/menu_label.h"
#include "window/window_size.h"

namespace {

const float kCenterRadius = 80;
const float kRingStart = 230;   // inner edges of the ring items touch the centre item
const float kRingMax = 300;
const float kItemRadius = 150;
const float kItemGap = 20;

float distance(float ax, float ay, float bx, float by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

// Centres of the first two ring items from their whole-pixel positions.
float neighbourDistance(const std::vector<RadialMenuItem*>& items) {
    return distance(static_cast<int>(items[0]->x), static_cast<int>(items[0]->y), static_cast<int>(items[1]->x),
                    static_cast<int>(items[1]->y));
}

struct RingBounds {
    float minX = 10000000, maxX = -10000000, minY = 10000000, maxY = -10000000;
};

// The extremes of the ring items' centres.
RingBounds boundsOf(const std::vector<RadialMenuItem*>& items) {
    RingBounds bounds;
    for (const RadialMenuItem* item : items) {
        bounds.maxX = std::fmax(bounds.maxX, item->x);
        bounds.minX = std::fmin(bounds.minX, item->x);
        bounds.maxY = std::fmax(bounds.maxY, item->y);
        bounds.minY = std::fmin(bounds.minY, item->y);
    }
    return bounds;
}

// Discs of a ring sized to its labels are never smaller than the centre item.
int discRadiusFor(const std::vector<RadialMenuItem*>& items) {
    int radius = static_cast<int>(kCenterRadius);
    for (const RadialMenuItem* item : items) radius = std::max(radius, menuLabelReach(item->lines));
    return radius;
}

// The smallest ring that keeps `count` discs of that radius 20 apart from each
// other and from the centre item; a pixel more for the positions' truncation.
float ringRadiusFor(size_t count, int discRadius) {
    float radius = kCenterRadius + discRadius + kItemGap;
    if (count >= 2)
        radius = std::fmax(radius, static_cast<float>((2 * discRadius + kItemGap) / (2 * std::sin(3.1415926 / count))));
    return std::ceil(radius) + 1;
}

// The item whose label makes the discs as large as they are.
RadialMenuItem* widestLabel(const std::vector<RadialMenuItem*>& items) {
    RadialMenuItem* widest = nullptr;
    for (RadialMenuItem* item : items)
        if (!widest || menuLabelReach(item->lines) > menuLabelReach(widest->lines)) widest = item;
    return widest;
}

}  // namespace

RadialMenuItem::RadialMenuItem(std::string text, int itemId) : label(std::move(text)), id(itemId) {}

int RadialMenuItem::hitTest(float pointX, float pointY, int dx, int dy) const {
    return distance(pointX, pointY, x + dx, y + dy) <= radius ? id : kNoMenuItem;
}

RadialMenu::RadialMenu(std::string menuName, int x, int y, RadialMenuItem* center)
    : name(std::move(menuName)), centerItem(center) {
    centerX = static_cast<float>(x);
    centerY = static_cast<float>(yFromBottom(y));
    ringRadius = kCenterRadius;
    if (centerItem) {
        centerItem->x = static_cast<float>(x);
        centerItem->y = static_cast<float>(static_cast<int>(centerY));
        centerItem->radius = kCenterRadius;
    }
}

RadialMenu::~RadialMenu() {
    delete centerItem;
    for (RadialMenuItem* item : items) delete item;
}

// The whole ring is laid out afresh, so the result depends only on the count:
// neighbours at least 20 apart, the ring no wider than 300, items shrinking
// once it is.
bool RadialMenu::addItem(RadialMenuItem* item) {
    if (items.size() >= kMaxRingItems) return false;
    for (const RadialMenuItem* existing : items)
        if (existing->id == item->id) return false;

    items.push_back(item);
    if (wholeLabels) {
        fitToLabels();
        keepOnScreen();
        return true;
    }
    ringRadius = kRingStart;
    placeItems();
    for (RadialMenuItem* ringItem : items) ringItem->radius = kItemRadius;

    size_t n = items.size();
    if (n >= 2 && neighbourDistance(items) - 2 * kItemRadius - kItemGap < 0) {
        float needed = static_cast<float>((2 * kItemRadius + kItemGap) / (2 * std::sin(3.1415926 / n)));
        bool shrink = needed >= kRingMax;
        ringRadius = shrink ? kRingMax : needed;
        placeItems();
        if (shrink) {
            float shrunk = static_cast<float>(static_cast<int>((neighbourDistance(items) - kItemGap) * 0.5f));
            for (RadialMenuItem* ringItem : items) ringItem->radius = shrunk;
        }
    }
    keepOnScreen();
    return true;
}

// Item 0 straight above the centre, the others clockwise at equal angles.
void RadialMenu::placeItems() {
    float step = static_cast<float>(6.2831852 / items.size());
    float angle = 0;
    for (RadialMenuItem* item : items) {
        float s = static_cast<float>(std::sin(angle));
        float c = static_cast<float>(std::cos(angle));
        item->x = static_cast<float>(static_cast<int>(ringRadius * s));
        item->y = static_cast<float>(static_cast<int>(ringRadius * c));
        angle += step;
    }
}

// Labels start on one line. While the ring would not fit the window, the
// label that sets the discs' size goes onto two lines, the widest first, so
// a large screen keeps every label on one line. A window too small even then
// gets the whole ring shrunk to it, its discs with it (their lines then cut).
void RadialMenu::fitToLabels() {
    for (RadialMenuItem* item : items) item->lines = {item->label};
    const WindowSize screen = drawnFrameSize();
    float width = 0, height = 0;
    for (;;) {
        const int discRadius = discRadiusFor(items);
        ringRadius = ringRadiusFor(items.size(), discRadius);
        placeItems();
        for (RadialMenuItem* ringItem : items) ringItem->radius = static_cast<float>(discRadius);
        RingBounds bounds = boundsOf(items);
        width = bounds.maxX - bounds.minX + 2 * discRadius;
        height = bounds.maxY - bounds.minY + 2 * discRadius;
        if (width <= screen.width && height <= screen.height) return;
        RadialMenuItem* widest = widestLabel(items);
        std::vector<std::string> wrapped = twoLineLabel(widest->label);
        if (widest->lines.size() > 1 || menuLabelReach(wrapped) >= menuLabelReach(widest->lines)) break;
        widest->lines = wrapped;
    }
    const float scale = std::fmin(screen.width / width, screen.height / height);
    const float discRadius = std::floor(items[0]->radius * scale);
    ringRadius *= scale;
    placeItems();
    for (RadialMenuItem* ringItem : items) ringItem->radius = discRadius;
}

// Kept within the window, the frame it is drawn in. A ring wider or taller
// than the window is aligned with its right or top edge.
void RadialMenu::keepOnScreen() {
    if (items.empty()) return;
    WindowSize screen = drawnFrameSize();
    float screenWidth = static_cast<float>(screen.width);
    float screenHeight = static_cast<float>(screen.height);
    float reach = items[0]->radius;
    const RingBounds bounds = boundsOf(items);
    const float maxX = bounds.maxX, minX = bounds.minX, maxY = bounds.maxY, minY = bounds.minY;
    if (screenWidth < centerX + maxX + reach)
        offsetX = screenWidth - (centerX + maxX + reach);
    else if (centerX + minX - reach < 0)
        offsetX = -(centerX + minX - reach);
    else
        offsetX = 0;
    if (screenHeight < centerY + maxY + reach)
        offsetY = screenHeight - (centerY + maxY + reach);
    else if (centerY + minY - reach < 0)
        offsetY = -(centerY + minY - reach);
    else
        offsetY = 0;
}

// The centre item wins over ring items, an earlier ring item over a later one.
int RadialMenu::hitTest(int x, int y) const {
    float pointY = static_cast<float>(yFromBottom(y));
    int shiftedX = static_cast<int>(centerX + offsetX);
    int shiftedY = static_cast<int>(centerY + offsetY);
    if (centerItem) {
        int hit = centerItem->hitTest(static_cast<float>(x), pointY, static_cast<int>(shiftedX - centerX),
                                      static_cast<int>(shiftedY - centerY));
        if (hit != kNoMenuItem) return hit;
    }
    for (const RadialMenuItem* item : items) {
        if (item->id == kNoMenuItem) continue;
        if (distance(static_cast<float>(x), pointY, shiftedX + item->x, shiftedY + item->y) <= item->radius)
            return item->id;
    }
    return kNoMenuItem;
}
