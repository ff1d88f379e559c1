// What the world looks like from a known camera: where its documents stand, where a world point
// lands on the screen, where a radial menu puts its items, and how selected pages and collection
// links are coloured. It only computes; it reads no screen and sends no input.
#pragma once

#include "screen.h"

#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct WorldPoint {
    float x = 0, y = 0, z = 0;
};

// The camera as the program holds it: yaw 0 looks along +x, 90 along +z; pitch up positive.
struct CameraPose {
    float x = 0, y = 20, z = 40;
    float yaw = -70, pitch = 0;  // the start-up pose, once the world is loaded
};

struct ScreenPoint {
    int x = 0, y = 0;          // screen pixels, top-left origin
    bool inFront = false;      // in front of the camera (its position is meaningless otherwise)
    bool onScreen(int width, int height) const { return inFront && x >= 0 && y >= 0 && x < width && y < height; }
};

// Perspective of 45 degrees vertically, aspect width / height, as the program's view.
ScreenPoint project(const CameraPose& camera, WorldPoint point, int width, int height);
// Pixels per world unit at that point's distance (for sizing boxes around objects).
float pixelsPerUnit(const CameraPose& camera, WorldPoint point, int height);

// Document i (0 to 99) of the start-up row.
WorldPoint startDocument(int index);
constexpr float kDocumentSize = 3;  // a document's side, in world units, at its start scale
// The ship stands at (100, 0.1, -100); this is the middle of its hull and sails.
inline const WorldPoint kShipMiddle{100, 6, -100};
// A square box around a point, `size` world units across, as seen by `camera`.
Rect boxAround(const CameraPose& camera, WorldPoint point, float size, int width, int height);

// A collection made with n or "Create new Collection" from the start-up pose: the level view's
// centre meets no plane, so its parent stands 40 straight ahead, in the middle of the screen.
inline const WorldPoint kNewParentFromStartPose{13.680806f, 20, 2.412295f};
// Where a collection's children must settle (in order) around a parent of that position: a
// spiral 2 nearer than the parent, or a grid 4 nearer (the expected layouts of the test support).
std::vector<WorldPoint> spiralLayout(WorldPoint parent, int children);
std::vector<WorldPoint> gridLayout(WorldPoint parent, int children);

// A radial menu as it must open at a right press at (x, y): item centres in screen pixels,
// the ring shifted to stay on a screen of that size (the expected layouts of the test support).
struct MenuLabelLine {
    std::string text;  // as drawn: a label of a menu of fixed sizes may be cut to its disc
    int x = 0, y = 0;  // GL raster position (bottom-left origin)
};
struct MenuItemSpot {
    std::string label;  // the label as drawn: whole, or cut to a disc of fixed size
    int x = 0, y = 0;   // centre, screen pixels
    int radius = 0;
    std::vector<MenuLabelLine> lines;  // one, or two where a whole label is wrapped
};
std::vector<MenuItemSpot> generalMenuAt(int x, int y, int width, int height);     // "Exit" first
std::vector<MenuItemSpot> collectionMenuAt(int x, int y, int width, int height);  // top, right, bottom, left
std::vector<MenuItemSpot> generalMenuOfFilesAt(int x, int y, int width, int height);  // a world of files' seven

// A page tinted red by the selection (0.95, 0.45, 0.45 times the image), and the blue of the
// stippled collection links.
bool isSelectedRed(Rgb c);
bool isLinkBlue(Rgb c);
// A page of a flat picture of that colour as the world draws it: each channel the picture has
// bright, each it lacks dark, give or take the page's base colour and what the blending adds.
PixelTest showsPicture(Rgb colour);

// The pixels of `region` that pass `test`: how many, and their centre.
struct Blob {
    int count = 0;
    float x = 0, y = 0;  // mean position, screen pixels
    std::string describe() const;
};
Blob findBlob(const Image& image, Rect region, const PixelTest& test);
// The same for positions: the points of `region` (screen pixels) that pass `test`.
Blob findBlobWhere(Rect region, const std::function<bool(int x, int y)>& test);

}  // namespace e2e
