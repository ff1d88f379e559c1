/*
 * Works out by plain arithmetic where tests should look and click. A camera pose and a world point
 * pass through one view basis and come out as a pixel, a scale or a box, while the expected
 * layouts become world points or menu spots with their label lines. The blob search works on the
 * image side, counting and averaging the pixels that pass a colour or position test. Screen y runs
 * down from the top and GL raster y up from the bottom, so the functions that cross between them
 * need the window height.
 */
#include "world_view.h"

#include "bitmap_font.h"
#include "expected_collections.h"
#include "expected_menus.h"

#include <cmath>
#include <sstream>

namespace e2e {

namespace {

constexpr double kPi = 3.1415926;
// Its tangent, about 0.414, is half the visible height at depth 1; at depth 10 the view reaches
// 4.14 units above and below its middle.
constexpr double kHalfFieldOfView = 22.5 * kPi / 180;

struct Vector {
    double x, y, z;
};

double dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The view basis of gluLookAt from the camera toward its heading, up +y.
void viewBasis(const CameraPose& camera, Vector* forward, Vector* right, Vector* up) {
    double yaw = camera.yaw * kPi / 180, pitch = camera.pitch * kPi / 180;
    *forward = {std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)};
    Vector r{-forward->z, 0, forward->x};  // forward x (0, 1, 0)
    // The length is the cosine of the pitch, so the pitch must stay short of 90 degrees either
    // way. At yaw 0 and pitch 0, forward is +x and right is +z.
    double length = std::sqrt(dot(r, r));
    *right = {r.x / length, 0, r.z / length};
    *up = {right->y * forward->z - right->z * forward->y, right->z * forward->x - right->x * forward->z,
           right->x * forward->y - right->y * forward->x};
}

double depthOf(const CameraPose& camera, WorldPoint point) {
    Vector forward, right, up;
    viewBasis(camera, &forward, &right, &up);
    return dot({point.x - camera.x, point.y - camera.y, point.z - camera.z}, forward);
}

int labelWidth(const std::string& text) { return textMask(BitmapFont::TimesRoman24, text).advance; }

// Labels of a menu of fixed sizes lose characters from the end until narrower than the item's
// diameter, the baseline at the item's centre; whole labels' lines lie at their own baselines.
MenuItemSpot spot(const expected::ScreenDisc& disc, int height) {
    const int centreFromBottom = height - disc.y;
    MenuItemSpot item{"", disc.x, disc.y, disc.radius, {}};
    if (disc.lines.empty()) {
        // A label exactly as wide as the disc is cut too; the test for empty text ends the loop
        // when not even one character fits.
        std::string text = disc.label;
        while (2 * disc.radius <= labelWidth(text) && !text.empty()) text.pop_back();
        item.lines.push_back({text, disc.x - labelWidth(text) / 2, centreFromBottom});
    }
    for (size_t i = 0; i < disc.lines.size(); ++i)
        item.lines.push_back(
            {disc.lines[i], disc.x - labelWidth(disc.lines[i]) / 2, centreFromBottom + disc.baselines[i]});
    // A cut label is reported as cut, so it matches what is drawn; the front line exists because
    // the branch above has just added it.
    item.label = disc.lines.empty() ? item.lines.front().text : disc.label;
    return item;
}

std::vector<MenuItemSpot> spots(const expected::MenuLayout& layout, int height) {
    std::vector<MenuItemSpot> items;
    // The centre item, when there is one, takes index 0 and the ring follows in layout order.
    if (layout.hasCentre) items.push_back(spot(layout.centre, height));
    for (const expected::ScreenDisc& disc : layout.ring) items.push_back(spot(disc, height));
    return items;
}

std::vector<WorldPoint> worldPoints(const std::vector<expected::Place>& places) {
    std::vector<WorldPoint> points;
    for (const expected::Place& place : places) points.push_back({place.x, place.y, place.z});
    return points;
}

}  // namespace

ScreenPoint project(const CameraPose& camera, WorldPoint point, int width, int height) {
    Vector forward, right, up;
    viewBasis(camera, &forward, &right, &up);
    Vector v{point.x - camera.x, point.y - camera.y, point.z - camera.z};
    double depth = dot(v, forward);
    ScreenPoint result;
    result.inFront = depth > 1;  // the near plane
    // Stopping here keeps x and y at 0 and avoids dividing by a zero or negative depth, which
    // would mirror points behind the camera onto the screen.
    if (!result.inFront) return result;
    double scale = depth * std::tan(kHalfFieldOfView);
    double aspect = static_cast<double>(width) / height;
    double ndcX = dot(v, right) / (scale * aspect);
    double ndcY = dot(v, up) / scale;
    result.x = static_cast<int>(std::lround((ndcX + 1) * width / 2));
    // Flips y: with height 768, ndcY 1 gives row 0, 0 gives 384 and -1 gives 768, one past the
    // last row.
    result.y = static_cast<int>(std::lround(height - (ndcY + 1) * height / 2));
    return result;
}

float pixelsPerUnit(const CameraPose& camera, WorldPoint point, int height) {
    double depth = depthOf(camera, point);
    // The same limit as in project(), so a point it calls not in front has no size either.
    if (depth <= 1) return 0;
    return static_cast<float>(height / 2 / (depth * std::tan(kHalfFieldOfView)));
}

WorldPoint startDocument(int index) {
    // The integer division moves the row 5 along z after every ten documents: document 23 stands
    // at x 194, z 10.
    return {static_cast<float>(10 + 8 * index), 10 + 2 * std::sin(static_cast<float>(index)),
            static_cast<float>(5 * (index / 10))};
}

Rect boxAround(const CameraPose& camera, WorldPoint point, float size, int width, int height) {
    ScreenPoint centre = project(camera, point, width, height);
    // Rounded up so the box never falls short: size 3 at 23.2 pixels a unit gives half 35 and a
    // side of 71, odd so that the centre is a pixel of its own.
    int half = static_cast<int>(std::ceil(size * pixelsPerUnit(camera, point, height) / 2));
    return {centre.x - half, centre.y - half, 2 * half + 1, 2 * half + 1};
}

std::vector<WorldPoint> spiralLayout(WorldPoint parent, int children) {
    return worldPoints(expected::spiralPlaces({parent.x, parent.y, parent.z}, children));
}

std::vector<WorldPoint> gridLayout(WorldPoint parent, int children) {
    return worldPoints(expected::gridPlaces({parent.x, parent.y, parent.z}, children));
}

std::vector<MenuItemSpot> generalMenuAt(int x, int y, int width, int height) {
    return spots(expected::generalMenuAt(x, y, width, height), height);
}

std::vector<MenuItemSpot> generalMenuOfFilesAt(int x, int y, int width, int height) {
    return spots(expected::generalMenuOfFilesAt(x, y, width, height, labelWidth), height);
}

std::vector<MenuItemSpot> collectionMenuAt(int x, int y, int width, int height) {
    return spots(expected::collectionMenuAt(x, y, width, height), height);
}

// A white page under the tint comes to about (242, 115, 115), well past both margins.
bool isSelectedRed(Rgb c) { return c.r > 120 && c.r > c.g + 70 && c.r > c.b + 70; }

bool isLinkBlue(Rgb c) { return c.b >= 150 && c.b > c.r + 60 && c.b > c.g + 60; }

PixelTest showsPicture(Rgb colour) {
    return [colour](Rgb c) {
        // Any non-zero channel counts as full, and shown values from 70 to 150 match neither case.
        // For (255, 0, 0), a pixel of (200, 40, 40) passes.
        auto near = [](int shown, int full) { return full == 0 ? shown < 70 : shown > 150; };
        return near(c.r, colour.r) && near(c.g, colour.g) && near(c.b, colour.b);
    };
}

std::string Blob::describe() const {
    std::ostringstream text;
    text << count << " pixels around (" << x << "," << y << ")";
    return text.str();
}

Blob findBlob(const Image& image, Rect region, const PixelTest& test) {
    // Clipped first, so image.at() is asked only for pixels inside the image.
    return findBlobWhere(image.clip(region), [&](int x, int y) { return test(image.at(x, y)); });
}

Blob findBlobWhere(Rect region, const std::function<bool(int x, int y)>& test) {
    Blob blob;
    double sumX = 0, sumY = 0;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x)
            if (test(x, y)) {
                ++blob.count;
                sumX += x;
                sumY += y;
            }
    // With no matches the centre stays (0, 0), so callers must look at count before using it.
    if (blob.count > 0) {
        blob.x = static_cast<float>(sumX / blob.count);
        blob.y = static_cast<float>(sumY / blob.count);
    }
    return blob;
}

}  // namespace e2e
