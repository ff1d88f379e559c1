// Where a collection's children must settle around their parent once "Sort in Spiral" or
// "Sort in Grid" arranges them. Worked out here on its own, from the layouts' fixed sizes rather
// than from the program's code, so that a fault there shows as a difference. Pure arithmetic.
#pragma once

#include <vector>

namespace expected {

struct Place {
    float x = 0, y = 0, z = 0;  // world units
};

// The children's targets in child order, for `children` children of a parent at `parent`.
// The spiral stands 2 beyond the parent in +z, the grid 4; a grid that runs out of cells gives
// fewer places than children.
std::vector<Place> spiralPlaces(Place parent, int children);
std::vector<Place> gridPlaces(Place parent, int children);

}  // namespace expected
