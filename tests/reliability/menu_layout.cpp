/*
 * Works out where the discs of a radial menu land on the screen for a given press point. The ring
 * is first placed around a centre of (0, 0) with y up, then its extremes decide how far the centre
 * moves on each axis, and the results are turned back into rows counted from the top. Both menus
 * share this path and differ in their labels and in whether they have a centre item.
 */
#include "menu_layout.h"

#include <algorithm>
#include <cmath>

namespace reliability {

namespace {

const float kRingRadius = 230;  // up to four ring items keep the first ring radius
const float kItemRadius = 150;
const int kCentreRadius = 80;

struct RingOffset {
    float x, y;  // from the menu centre, y up
};

// Item 0 straight up, the others clockwise, with the program's float steps and truncation.
std::vector<RingOffset> ringOffsets(size_t count) {
    std::vector<RingOffset> offsets;
    float step = static_cast<float>(6.2831852 / count);
    float angle = 0;
    for (size_t i = 0; i < count; ++i) {
        float s = static_cast<float>(std::sin(angle));
        float c = static_cast<float>(std::cos(angle));
        // Truncation drops the fraction toward zero; four items give (0,230), (230,0), (0,-230)
        // and (-230,0).
        offsets.push_back({static_cast<float>(static_cast<int>(kRingRadius * s)),
                           static_cast<float>(static_cast<int>(kRingRadius * c))});
        // Summing carries the float rounding along; i * step could round differently and move a
        // truncated offset by a pixel.
        angle += step;
    }
    return offsets;
}

// The shift that keeps the ring (not the centre item) inside [0, limit].
float shiftInto(float centre, float lowest, float highest, float limit) {
    // The high edge is tested first, so it wins when both edges overflow. For the low edge, centre
    // 100 with lowest -230 gives 100 - 230 - 150 = -280, so the shift is 280.
    if (limit < centre + highest + kItemRadius) return limit - (centre + highest + kItemRadius);
    if (centre + lowest - kItemRadius < 0) return -(centre + lowest - kItemRadius);
    return 0;
}

MenuLayout layOut(const std::string& name, const char* centreLabel, const std::vector<std::string>& labels, int x,
                  int y, int width, int height) {
    std::vector<RingOffset> offsets = ringOffsets(labels.size());
    // Starting values beyond any offset, so the first item replaces them.
    float minX = 1e7f, maxX = -1e7f, minY = 1e7f, maxY = -1e7f;
    for (const RingOffset& o : offsets) {
        minX = std::min(minX, o.x);
        maxX = std::max(maxX, o.x);
        minY = std::min(minY, o.y);
        maxY = std::max(maxY, o.y);
    }
    float centreX = static_cast<float>(x);
    float centreY = static_cast<float>(height - y);  // GL rows from the bottom
    int shiftedX = static_cast<int>(centreX + shiftInto(centreX, minX, maxX, static_cast<float>(width)));
    int shiftedY = static_cast<int>(centreY + shiftInto(centreY, minY, maxY, static_cast<float>(height)));

    MenuLayout layout;
    layout.name = name;
    if (centreLabel) {
        layout.hasCentre = true;
        layout.centre = {shiftedX, height - shiftedY, kCentreRadius, centreLabel};
    }
    // Offsets and labels share an index. With y 500 on height 1080 the centre row is 580, so the
    // top item of an unshifted ring lands at 1080 - (580 + 230) = 270.
    for (size_t i = 0; i < offsets.size(); ++i)
        layout.ring.push_back({shiftedX + static_cast<int>(offsets[i].x),
                               height - (shiftedY + static_cast<int>(offsets[i].y)),
                               static_cast<int>(kItemRadius), labels[i]});
    return layout;
}

std::string describeDisc(const ScreenDisc& d) {
    return "\"" + d.label + "\" at (" + std::to_string(d.x) + "," + std::to_string(d.y) + ") r" +
           std::to_string(d.radius);
}

}  // namespace

std::string MenuLayout::describe() const {
    std::string text = name + ":";
    if (hasCentre) text += " centre " + describeDisc(centre) + ";";
    for (const ScreenDisc& d : ring) text += " " + describeDisc(d) + ";";
    return text;
}

MenuLayout generalMenuAt(int x, int y, int width, int height) {
    return layOut("general menu", "Exit",
                  {"Toggle Sky Texturing", "Toggle Ground Texturing", "Create new Collection"}, x, y, width, height);
}

// The null label leaves hasCentre false.
MenuLayout collectionMenuAt(int x, int y, int width, int height) {
    return layOut("collection menu", nullptr, {"Add Child", "Add 20 Children", "Sort in Grid", "Sort in Spiral"}, x,
                  y, width, height);
}

// Touching an edge still counts as inside: x 150 with radius 150 passes.
bool liesOnScreen(const ScreenDisc& disc, int width, int height) {
    return disc.x - disc.radius >= 0 && disc.x + disc.radius <= width && disc.y - disc.radius >= 0 &&
           disc.y + disc.radius <= height;
}

}  // namespace reliability
