// Where the program's two radial menus must put their discs when a right press opens them: the
// ring laid out clockwise from the top and shifted to stay on the screen. Worked out here on its
// own, from the menus' fixed sizes rather than from the program's code, so that a fault there
// shows as a difference. Pure arithmetic; it reads no screen.
#pragma once

#include <string>
#include <vector>

namespace expected {

// An item's disc, its centre in screen pixels with the top-left origin of the pointer and of
// screen captures.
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
    std::vector<ScreenDisc> ring;  // in the order the items are added
    std::string describe() const;
};

// The menus as a right press at screen point (x, y) opens them on a full-screen window of
// width x height pixels.
MenuLayout generalMenuAt(int x, int y, int width, int height);
MenuLayout collectionMenuAt(int x, int y, int width, int height);
// A world of files' general menu: the four items that arrange and group after the three.
MenuLayout generalMenuOfFilesAt(int x, int y, int width, int height);

// The disc lies wholly inside the screen.
bool liesOnScreen(const ScreenDisc& disc, int width, int height);

}  // namespace expected
