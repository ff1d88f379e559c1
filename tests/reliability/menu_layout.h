// Where the program draws its two radial menus when one opens at a screen point: the ring laid
// out and shifted to stay on the screen, in screen pixels. Pure arithmetic; it reads no screen.
#pragma once

#include <string>
#include <vector>

namespace reliability {

// A menu item's disc in screen pixels, top-left origin (as GLUT's pointer and the captures).
struct ScreenDisc {
    int x = 0;
    int y = 0;
    int radius = 0;
    std::string label;
};

struct MenuLayout {
    std::string name;
    bool hasCentre = false;
    ScreenDisc centre;             // the centre item ("Exit" of the general menu), when there is one
    std::vector<ScreenDisc> ring;  // in the order the items were added
    std::string describe() const;
};

// The menus as a right press at screen point (x, y) on a width x height screen opens them.
MenuLayout generalMenuAt(int x, int y, int width, int height);
MenuLayout collectionMenuAt(int x, int y, int width, int height);

// The disc lies wholly inside the screen.
bool liesOnScreen(const ScreenDisc& disc, int width, int height);

}  // namespace reliability
