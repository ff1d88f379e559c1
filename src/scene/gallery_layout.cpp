#include "scene/gallery_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/angles.h"

namespace {

const float kPageHeight = 3;       // a square page's side at a document's start scale
// Across, beside what pages turned toward the camera at the view's sides need;
// up the slope, a tenth of a page: an upright page seen 15 degrees from above
// shows a little lower than the slope's step, so the rows keep apart.
const float kGapAcross = 0.25f;
const float kGapUp = 0.2f;
const float kSlope = 8;           // degrees the slope leans back from upright; the start camera looks down as much
const float kFirstRowBottom = 1;   // the first row's page bottoms stand this far above the ground
const float kFill = 0.97f;         // of the view's width the first view's pages take at most
// Of the view's height: the pages keep clear of the counters' lines at the
// bottom (about 70 of 768 pixels) and leave a little sky at the top.
const float kBottomMargin = 0.095f;
const float kTopMargin = 0.005f;
const float kMinViewDistance = 8;  // a single page takes about half the screen's height
const double kVerticalFieldOfView = 45;  // degrees, the program's projection
const double kWidestCell = 2;      // a wider page is fitted to a cell of this aspect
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

float secant(float tangent) { return std::sqrt(1 + tangent * tangent); }

// How far in front of the start camera, along the ground, the first row
// stands when the first view's middle is `distance` away.
float firstRowDepth(float distance, int rows, float rowPitch) {
    float raised = (kBottomMargin - kTopMargin) * distance * halfTan(kVerticalFieldOfView);
    float middleAlong = (static_cast<float>(rows) - 1) / 2 * rowPitch - raised;
    return distance * std::cos(radians(kSlope)) - middleAlong * std::sin(radians(kSlope));
}

// A page turned toward the camera shows wider, by the secant of the angle it
// is seen at, so the columns step wider toward the view's sides; from the
// middle outward, each step takes the half widths of the two pages beside it
// (the outer one's taken a step further out, which errs on the wide side).
std::vector<float> middlesFor(int columns, float pageWidth, float depth) {
    std::vector<float> outward;
    float half = pageWidth / 2;
    float x = 0;
    if (columns % 2 == 0) {
        x = half * secant((half + kGapAcross) / depth) + kGapAcross / 2;
        outward.push_back(x);
    } else {
        outward.push_back(0);
    }
    while (static_cast<int>(outward.size()) < (columns + 1) / 2) {
        float guess = x + pageWidth + kGapAcross;
        x += half * secant(x / depth) + kGapAcross + half * secant(guess / depth);
        outward.push_back(x);
    }
    std::vector<float> middles;
    for (auto m = outward.rbegin(); m != outward.rend(); ++m) middles.push_back(-*m);
    for (std::size_t i = columns % 2 == 0 ? 0 : 1; i < outward.size(); ++i) middles.push_back(outward[i]);
    return middles;
}

struct ColumnFit {
    float distance;
    float rowPitch;
    std::vector<float> middles;
};

// The distance at which `columns` by `rows` cells fill the view; the columns'
// spread depends on it, so a few rounds settle both. A page turned toward the
// camera at the view's side slants, its nearer edge showing taller.
ColumnFit fitColumns(int columns, int rows, float pageWidth, double aspect) {
    float tanEdge = static_cast<float>(halfTan(kVerticalFieldOfView) * aspect * kFill);
    float uniform = static_cast<float>(columns) * (pageWidth * secant(tanEdge) + kGapAcross);
    ColumnFit fit{0, kPageHeight + kGapUp, {}};
    fit.distance = fittingDistance(uniform, static_cast<float>(rows) * fit.rowPitch, aspect);
    for (int round = 0; round < 4; ++round) {
        float depth = std::fmax(firstRowDepth(fit.distance, rows, fit.rowPitch), 1);
        fit.middles = middlesFor(columns, pageWidth, depth);
        float outer = fit.middles.back();
        float edgeTangent = (outer + pageWidth / 2) / depth;
        float width = 2 * (outer + pageWidth / 2 * secant(edgeTangent));
        // The side pages' nearer edges reach further up and down the view.
        float nearer = pageWidth / 2 * edgeTangent / secant(edgeTangent);
        float height = (static_cast<float>(rows) * fit.rowPitch - kGapUp) * (1 + nearer / depth);
        fit.distance = fittingDistance(width, height, aspect);
    }
    return fit;
}

}  // namespace

// The column count that shows the first view's pages largest.
GalleryLayout GalleryLayout::forDocuments(std::size_t count, double aspect, double pageAspect) {
    GalleryLayout layout;
    int shown = static_cast<int>(count < kGalleryFirstView ? count : kGalleryFirstView);
    if (shown < 1) shown = 1;
    if (!(aspect > 0)) aspect = 4.0 / 3;
    if (!(pageAspect > 0)) pageAspect = 1;
    layout.pageAspect = static_cast<float>(std::min(pageAspect, kWidestCell));
    float pageWidth = kPageHeight * layout.pageAspect;
    float best = std::numeric_limits<float>::max();
    for (int columns = 1; columns <= shown; ++columns) {
        int rows = (shown + columns - 1) / columns;
        ColumnFit fit = fitColumns(columns, rows, pageWidth, aspect);
        if (fit.distance < best) {
            best = fit.distance;
            layout.columns = columns;
            layout.rowsInView = rows;
            layout.rowPitch = fit.rowPitch;
            layout.columnMiddles = std::move(fit.middles);
        }
    }
    layout.viewDistance = best;
    return layout;
}

double GalleryLayout::cellAspectFor(const std::vector<PageShape>& shapes) {
    double widest = 0;
    std::size_t shown = std::min(shapes.size(), kGalleryFirstView);
    for (std::size_t i = 0; i < shown; ++i)
        if (shapes[i].height > 0) widest = std::max(widest, double(shapes[i].width) / shapes[i].height);
    return widest > 0 ? std::min(widest, kWidestCell) : 1;
}

float GalleryLayout::pageScale(PageShape shape) const {
    if (!(shape.width > 0) || !(shape.height > 0)) return kPageHeight;
    return std::min(kPageHeight / shape.height, kPageHeight * pageAspect / shape.width);
}

Point3 GalleryLayout::place(std::size_t index) const {
    int cols = columns > 0 ? columns : 1;
    std::size_t row = index / static_cast<std::size_t>(cols);
    std::size_t column = index % static_cast<std::size_t>(cols);
    float up = std::cos(radians(kSlope)), back = std::sin(radians(kSlope));
    std::size_t slopeRows = row < static_cast<std::size_t>(rowsInView) ? row : static_cast<std::size_t>(rowsInView);
    std::size_t farRows = row - slopeRows;
    float along = static_cast<float>(slopeRows) * rowPitch;
    Point3 p;
    p.x = column < columnMiddles.size() ? columnMiddles[column] : 0;
    p.y = kFirstRowBottom + kPageHeight / 2 + along * up + static_cast<float>(farRows) * kFarRowRise;
    p.z = -along * back - static_cast<float>(farRows) * kFarRowBack;
    return p;
}

std::size_t GalleryLayout::slotNear(float x, float y) const {
    int cols = columns > 0 ? columns : 1;
    std::size_t column = 0;
    for (std::size_t c = 1; c < columnMiddles.size(); ++c)
        if (std::fabs(x - columnMiddles[c]) < std::fabs(x - columnMiddles[column])) column = c;
    // Rows are told apart by their height: each stands higher than the one before.
    float up = std::cos(radians(kSlope)) * rowPitch;
    float slopeTop = static_cast<float>(rowsInView) * up;
    float height = y - (kFirstRowBottom + kPageHeight / 2);
    long row = height <= slopeTop ? (up > 0 ? std::lround(height / up) : 0)
                                  : rowsInView + std::lround((height - slopeTop) / kFarRowRise);
    if (row < 0) row = 0;
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + column;
}

// Square to the slope, from in front of the first view's middle, looking a
// little below it so the pages sit between the margins.
void GalleryLayout::aimStartCamera(Camera& camera) const {
    float rows = static_cast<float>(rowsInView > 0 ? rowsInView : 1);
    Point3 first = place(0);
    float raised = (kBottomMargin - kTopMargin) * viewDistance * halfTan(kVerticalFieldOfView);
    float middleAlong = (rows - 1) / 2 * rowPitch - raised;
    float up = std::cos(radians(kSlope)), back = std::sin(radians(kSlope));
    Point3 middle{0, first.y + middleAlong * up, first.z - middleAlong * back};
    camera.x = middle.x;
    camera.y = middle.y + viewDistance * back;
    camera.z = middle.z + viewDistance * up;
    camera.yaw = -90;
    camera.pitch = -kSlope;
    camera.clamp();
}
