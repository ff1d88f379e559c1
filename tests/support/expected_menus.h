// Where the program's two radial menus must put their discs when a right press opens them: the
// ring laid out clockwise from the top and shifted to stay on the screen. Worked out here on its
// own, from the menus' fixed sizes rather than from the program's code, so that a fault there
// shows as a difference. Pure arithmetic; it reads no screen.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace expected {

// An item's disc, its centre in screen pixels with the top-left origin of the pointer and of
// screen captures.
struct ScreenDisc {
    ScreenDisc(int centreX = 0, int centreY = 0, int discRadius = 0, std::string text = "")
        : x(centreX), y(centreY), radius(discRadius), label(std::move(text)) {}
    int x;
    int y;
    int radius;
    std::string label;
    // A menu that keeps labels whole: the label's lines and each one's baseline in rows up from
    // the centre. Empty for the menus of fixed sizes, whose label is cut to the disc instead.
    std::vector<std::string> lines;
    std::vector<int> baselines;
};

// The advance of a label in the menus' font (24-point Times Roman), pixels.
using LabelWidth = std::function<int(const std::string&)>;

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
// A world of files' general menu: the four items that arrange and group after the three, every
// label whole, the discs sized to the widest and the whole ring on the screen.
MenuLayout generalMenuOfFilesAt(int x, int y, int width, int height, const LabelWidth& labelWidth);

// The disc lies wholly inside the screen.
bool liesOnScreen(const ScreenDisc& disc, int width, int height);

}  // namespace expected
