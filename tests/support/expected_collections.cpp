#include "expected_collections.h"

#include <cmath>

namespace expected {

namespace {

// A layout gives its children the scale 3 and sizes itself by it.
constexpr float kChildScale = 3;
constexpr float kFullTurn = 6.2831852f;

}  // namespace

// An Archimedean spiral from straight above the parent: it starts 4.5 out, gains 4.5 per full
// turn, and each child stands a chord of 4 from the one before.
std::vector<Place> spiralPlaces(Place parent, int children) {
    const float chord = kChildScale + 1;
    const float startRadius = kChildScale + 1.5f;
    const float gainPerTurn = startRadius;
    std::vector<Place> places;
    float angle = 0, radius = startRadius;  // radians, world units
    while (static_cast<int>(places.size()) < children) {
        places.push_back({parent.x + radius * std::sin(angle), parent.y + radius * std::cos(angle), parent.z + 2});
        float turned = 2 * std::asin(chord / (2 * radius));
        angle += turned;
        radius += gainPerTurn * turned / kFullTurn;
    }
    return places;
}

// Cells of one pitch (4) in r + 1 columns and r - 1 rows, r = ceil(sqrt(children) + 1), spread evenly over a block centred on the parent and lifted so that no
// row lies below height 2. Filled column by column from the left, each from the bottom up, with
// the cells within one pitch of the parent's centre left empty.
std::vector<Place> gridPlaces(Place parent, int children) {
    if (children <= 0) return {};
    const int pitch = static_cast<int>(kChildScale + 1);
    const int r = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(children)) + 1));
    const int columns = r + 1, rows = r - 1;
    const float left = parent.x - columns * pitch * 0.5f, right = parent.x + columns * pitch * 0.5f;
    float bottom = parent.y - rows * pitch * 0.5f, top = parent.y + rows * pitch * 0.5f;
    if (bottom < 2) {
        top += 2 - bottom;
        bottom = 2;
    }
    std::vector<Place> places;
    for (int column = 1; column <= columns; ++column)
        for (int row = 1; row <= rows; ++row) {
            if (static_cast<int>(places.size()) == children) return places;
            float x = std::trunc(left + column * (right - left) / columns);
            float y = std::trunc(bottom + row * (top - bottom) / rows);
            float fromParent = std::sqrt((parent.x - x) * (parent.x - x) + (parent.y - y) * (parent.y - y));
            if (fromParent <= pitch) continue;
            places.push_back({x, y, parent.z + 4});
        }
    return places;
}

}  // namespace expected
