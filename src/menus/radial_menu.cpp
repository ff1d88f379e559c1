#include "menus/radial_menu.h"

#include <cmath>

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

    ringRadius = kRingStart;
    items.push_back(item);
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

// Kept within the window, the frame it is drawn in. A ring wider or taller
// than the window is aligned with its right or top edge.
void RadialMenu::keepOnScreen() {
    if (items.empty()) return;
    WindowSize screen = drawnFrameSize();
    float screenWidth = static_cast<float>(screen.width);
    float screenHeight = static_cast<float>(screen.height);
    float reach = items[0]->radius;
    float maxX = -10000000, minX = 10000000, maxY = -10000000, minY = 10000000;
    for (const RadialMenuItem* item : items) {
        maxX = std::fmax(maxX, item->x);
        minX = std::fmin(minX, item->x);
        maxY = std::fmax(maxY, item->y);
        minY = std::fmin(minY, item->y);
    }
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
