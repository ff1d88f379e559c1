#include "scene/gallery_layout.h"

#include <cmath>
#include <limits>

#include "camera/angles.h"

namespace {

// A page of 3 and a gap: across, wide enough that pages turned toward the
// camera at the view's sides keep clear of each other; up the slope, half a unit.
const float kColumnPitch = 3.7f;
const float kCellPitch = 3.5f;
const float kGap = 0.5f;
const float kSlope = 15;           // degrees the slope leans back from upright; the start camera looks down as much
const float kFirstRowHeight = 2.5f;  // the first row's page bottoms stand 1 unit above the ground
const float kFill = 0.95f;         // of the view's width the first view's pages take at most
// Of the view's height: the pages keep clear of the counters' lines at the
// bottom (about 70 of 768 pixels) and leave a little sky at the top.
const float kBottomMargin = 0.11f;
const float kTopMargin = 0.03f;
const float kMinViewDistance = 8;  // a single page takes about half the screen's height
const double kVerticalFieldOfView = 45;  // degrees, the program's projection
// Rows after the first view's climb gently and step further back, into the distance.
const float kFarRowBack = 4.5f;
const float kFarRowRise = 1.2f;

float halfTan(double degreesWide) { return static_cast<float>(std::tan(radians(static_cast<float>(degreesWide)) / 2)); }

// The distance at which a block of pages `width` by `height` fills the view.
float fittingDistance(float width, float height, double aspect) {
    float tanVertical = halfTan(kVerticalFieldOfView);
    float tanHorizontal = static_cast<float>(tanVertical * aspect);
    float distance = std::fmax(width / (2 * tanHorizontal * kFill),
                               height / (2 * tanVertical * (1 - kBottomMargin - kTopMargin)));
    return std::fmax(distance, kMinViewDistance);
}

}  // namespace

// The column count that shows the first view's pages largest.
GalleryLayout GalleryLayout::forDocuments(std::size_t count, double aspect) {
    GalleryLayout layout;
    int shown = static_cast<int>(count < kGalleryFirstView ? count : kGalleryFirstView);
    if (shown < 1) shown = 1;
    if (!(aspect > 0)) aspect = 4.0 / 3;
    float best = std::numeric_limits<float>::max();
    for (int columns = 1; columns <= shown; ++columns) {
        int rows = (shown + columns - 1) / columns;
        float distance = fittingDistance(columns * kColumnPitch - kGap, rows * kCellPitch - kGap, aspect);
        if (distance < best) {
            best = distance;
            layout.columns = columns;
            layout.rowsInView = rows;
        }
    }
    layout.viewDistance = best;
    return layout;
}

Point3 GalleryLayout::place(std::size_t index) const {
    int cols = columns > 0 ? columns : 1;
    std::size_t row = index / static_cast<std::size_t>(cols);
    std::size_t column = index % static_cast<std::size_t>(cols);
    float up = std::cos(radians(kSlope)), back = std::sin(radians(kSlope));
    std::size_t slopeRows = row < static_cast<std::size_t>(rowsInView) ? row : static_cast<std::size_t>(rowsInView);
    std::size_t farRows = row - slopeRows;
    float along = static_cast<float>(slopeRows) * kCellPitch;
    Point3 p;
    p.x = (static_cast<float>(column) - (cols - 1) / 2.0f) * kColumnPitch;
    p.y = kFirstRowHeight + along * up + static_cast<float>(farRows) * kFarRowRise;
    p.z = -along * back - static_cast<float>(farRows) * kFarRowBack;
    return p;
}

std::size_t GalleryLayout::slotNear(float x, float y) const {
    int cols = columns > 0 ? columns : 1;
    float columnSteps = x / kColumnPitch + (cols - 1) / 2.0f;
    long column = std::lround(columnSteps);
    if (column < 0) column = 0;
    if (column >= cols) column = cols - 1;
    // Rows are told apart by their height: each stands higher than the one before.
    float up = std::cos(radians(kSlope)) * kCellPitch;
    float slopeTop = static_cast<float>(rowsInView) * up;
    float height = y - kFirstRowHeight;
    long row = height <= slopeTop ? std::lround(height / up)
                                  : rowsInView + std::lround((height - slopeTop) / kFarRowRise);
    if (row < 0) row = 0;
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(column);
}

// Square to the slope, from in front of the first view's middle, looking a
// little below it so the pages sit between the margins.
void GalleryLayout::aimStartCamera(Camera& camera) const {
    float rows = static_cast<float>(rowsInView > 0 ? rowsInView : 1);
    Point3 first = place(0);
    float raised = (kBottomMargin - kTopMargin) * viewDistance * halfTan(kVerticalFieldOfView);
    float middleAlong = (rows - 1) / 2 * kCellPitch - raised;
    float up = std::cos(radians(kSlope)), back = std::sin(radians(kSlope));
    Point3 middle{0, first.y + middleAlong * up, first.z - middleAlong * back};
    camera.x = middle.x;
    camera.y = middle.y + viewDistance * back;
    camera.z = middle.z + viewDistance * up;
    camera.yaw = -90;
    camera.pitch = -kSlope;
    camera.clamp();
}
