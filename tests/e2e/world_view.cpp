#include "world_view.h"

#include "bitmap_font.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace e2e {

namespace {

constexpr double kPi = 3.1415926;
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

struct RingItem {
    std::string label;
    int x, y;  // offset from the menu centre, bottom-left orientation
};

// Clockwise from the top at equal angles, truncated to whole pixels, like the program's ring.
std::vector<RingItem> ring(const std::vector<std::string>& labels, float radius) {
    std::vector<RingItem> items;
    float step = static_cast<float>(6.2831852 / labels.size());
    float angle = 0;
    for (const std::string& label : labels) {
        items.push_back({label, static_cast<int>(radius * static_cast<float>(std::sin(angle))),
                         static_cast<int>(radius * static_cast<float>(std::cos(angle)))});
        angle += step;
    }
    return items;
}

// The shift that keeps a ring of items of radius `reach` on the screen, per axis.
int keepOnScreen(int centre, int lowest, int highest, int reach, int size) {
    if (size < centre + highest + reach) return size - (centre + highest + reach);
    if (centre + lowest - reach < 0) return -(centre + lowest - reach);
    return 0;
}

// Labels lose characters from the end until narrower than the item's diameter; the baseline is
// at the item's centre.
MenuItemSpot spot(const std::string& label, int centreX, int centreFromBottom, int radius, int height) {
    std::string text = label;
    int width = textMask(BitmapFont::TimesRoman24, text).advance;
    while (2 * radius <= width && !text.empty()) {
        text.pop_back();
        width = textMask(BitmapFont::TimesRoman24, text).advance;
    }
    return {text, centreX, height - centreFromBottom, radius, centreX - width / 2, centreFromBottom};
}

std::vector<MenuItemSpot> menuAt(const std::string* centreLabel, const std::vector<std::string>& labels, int x,
                                 int y, int width, int height) {
    const int kRingRadius = 230, kItemRadius = 150, kCentreRadius = 80;
    int centreFromBottom = height - y;
    std::vector<RingItem> items = ring(labels, kRingRadius);
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const RingItem& item : items) {
        minX = std::min(minX, item.x);
        maxX = std::max(maxX, item.x);
        minY = std::min(minY, item.y);
        maxY = std::max(maxY, item.y);
    }
    int shiftX = keepOnScreen(x, minX, maxX, kItemRadius, width);
    int shiftY = keepOnScreen(centreFromBottom, minY, maxY, kItemRadius, height);
    std::vector<MenuItemSpot> spots;
    if (centreLabel) spots.push_back(spot(*centreLabel, x + shiftX, centreFromBottom + shiftY, kCentreRadius, height));
    for (const RingItem& item : items)
        spots.push_back(spot(item.label, x + shiftX + item.x, centreFromBottom + shiftY + item.y, kItemRadius, height));
    return spots;
}

}  // namespace

ScreenPoint project(const CameraPose& camera, WorldPoint point, int width, int height) {
    Vector forward, right, up;
    viewBasis(camera, &forward, &right, &up);
    Vector v{point.x - camera.x, point.y - camera.y, point.z - camera.z};
    double depth = dot(v, forward);
    ScreenPoint result;
    result.inFront = depth > 1;  // the near plane
    if (!result.inFront) return result;
    double scale = depth * std::tan(kHalfFieldOfView);
    double aspect = static_cast<double>(width) / height;
    double ndcX = dot(v, right) / (scale * aspect);
    double ndcY = dot(v, up) / scale;
    result.x = static_cast<int>(std::lround((ndcX + 1) * width / 2));
    result.y = static_cast<int>(std::lround(height - (ndcY + 1) * height / 2));
    return result;
}

float pixelsPerUnit(const CameraPose& camera, WorldPoint point, int height) {
    double depth = depthOf(camera, point);
    if (depth <= 1) return 0;
    return static_cast<float>(height / 2 / (depth * std::tan(kHalfFieldOfView)));
}

WorldPoint startDocument(int index) {
    return {static_cast<float>(10 + 8 * index), 10 + 2 * std::sin(static_cast<float>(index)),
            static_cast<float>(5 * (index / 10))};
}

Rect boxAround(const CameraPose& camera, WorldPoint point, float size, int width, int height) {
    ScreenPoint centre = project(camera, point, width, height);
    int half = static_cast<int>(std::ceil(size * pixelsPerUnit(camera, point, height) / 2));
    return {centre.x - half, centre.y - half, 2 * half + 1, 2 * half + 1};
}

// Starts straight above the parent and gains one start radius per turn, neighbours one
// document size plus 1 apart.
std::vector<WorldPoint> spiralLayout(WorldPoint parent, int children) {
    std::vector<WorldPoint> places;
    float spacing = kDocumentSize + 1, radius = kDocumentSize + 1.5f, growth = radius, angle = 0;
    for (int i = 0; i < children; ++i) {
        places.push_back({parent.x + radius * std::sin(angle), parent.y + radius * std::cos(angle), parent.z + 2});
        float step = 2 * std::asin(spacing / (2 * radius));
        angle += step;
        radius += growth * step / 6.2831852f;
    }
    return places;
}

// Column by column from the left, each from the bottom up; cells near the parent stay empty.
std::vector<WorldPoint> gridLayout(WorldPoint parent, int children) {
    std::vector<WorldPoint> places;
    int pitch = static_cast<int>(kDocumentSize + 1);
    int r = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(children)) + 1));
    int columns = r + 1, rows = r - 1;
    float xMin = parent.x - columns * pitch * 0.5f, xMax = parent.x + columns * pitch * 0.5f;
    float yMin = parent.y - rows * pitch * 0.5f, yMax = parent.y + rows * pitch * 0.5f;
    if (yMin < 2) {
        yMax += 2 - yMin;
        yMin = 2;
    }
    for (int j = 1; j <= columns; ++j)
        for (int k = 1; k <= rows; ++k) {
            if (static_cast<int>(places.size()) == children) return places;
            float x = static_cast<float>(static_cast<int>(xMin + j * (xMax - xMin) / columns));
            float y = static_cast<float>(static_cast<int>(yMin + k * (yMax - yMin) / rows));
            if (std::hypot(parent.x - x, parent.y - y) <= pitch) continue;
            places.push_back({x, y, parent.z + 4});
        }
    return places;
}

std::vector<MenuItemSpot> generalMenuAt(int x, int y, int width, int height) {
    const std::string exit = "Exit";
    return menuAt(&exit, {"Toggle Sky Texturing", "Toggle Ground Texturing", "Create new Collection"}, x, y, width,
                  height);
}

std::vector<MenuItemSpot> collectionMenuAt(int x, int y, int width, int height) {
    return menuAt(nullptr, {"Add Child", "Add 20 Children", "Sort in Grid", "Sort in Spiral"}, x, y, width, height);
}

bool isSelectedRed(Rgb c) { return c.r > 120 && c.r > c.g + 70 && c.r > c.b + 70; }

bool isLinkBlue(Rgb c) { return c.b >= 150 && c.b > c.r + 60 && c.b > c.g + 60; }

std::string Blob::describe() const {
    std::ostringstream text;
    text << count << " pixels around (" << x << "," << y << ")";
    return text.str();
}

Blob findBlob(const Image& image, Rect region, const PixelTest& test) {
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
    if (blob.count > 0) {
        blob.x = static_cast<float>(sumX / blob.count);
        blob.y = static_cast<float>(sumY / blob.count);
    }
    return blob;
}

}  // namespace e2e
