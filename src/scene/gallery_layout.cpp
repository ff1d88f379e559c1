#include "scene/gallery_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/angles.h"
#include "scene/collection.h"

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

// One thing in the reading order: a document in a cell, or a group's parent
// with a block of cells for its grid.
struct GalleryItem {
    std::size_t document;
    int width = 1, height = 1;  // in cells
    std::size_t documents = 1;  // the parent and its children
    std::size_t children = 0;
};

struct ItemCell {
    int row, column;
};

// A grid of `children` children spans 4 per column and row beyond a page;
// the cells' places are whole numbers (up to 1 off), and the grid is lifted
// clear of height 2 near the ground, which a block in the first row allows for.
GalleryItem blockFor(std::size_t parent, std::size_t children, float pageWidth, float rowPitch) {
    int r = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(children)) + 1));
    float gridWidth = 4.0f * static_cast<float>(r + 1) + 1;
    float gridHeight = 4.0f * static_cast<float>(r - 1) + 2.5f;
    float rowStep = rowPitch * std::cos(radians(kSlope));
    GalleryItem item{parent};
    item.width = static_cast<int>(std::ceil((gridWidth + kGapAcross) / (pageWidth + kGapAcross)));
    item.height = 1 + static_cast<int>(std::ceil((gridHeight - kPageHeight + kGapUp) / rowStep));
    item.documents = 1 + children;
    item.children = children;
    return item;
}

// Each item at the first cells after the one before where it fits: reading
// order holds, and a block leaves the cells beside it to those that follow.
std::vector<ItemCell> placeItems(const std::vector<GalleryItem>& items, std::size_t count, int columns, int* rows) {
    std::vector<std::vector<bool>> taken;
    std::vector<ItemCell> cells;
    auto fits = [&](int row, int column, const GalleryItem& item) {
        if (column + item.width > columns) return false;
        for (int y = row; y < row + item.height; ++y)
            for (int x = column; x < column + item.width; ++x)
                if (y < static_cast<int>(taken.size()) && taken[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                    return false;
        return true;
    };
    int row = 0, column = 0;
    *rows = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const GalleryItem& item = items[i];
        while (!fits(row, column, item)) {
            if (++column >= columns) {
                column = 0;
                ++row;
            }
        }
        while (static_cast<int>(taken.size()) < row + item.height) taken.emplace_back(columns, false);
        for (int y = row; y < row + item.height; ++y)
            for (int x = column; x < column + item.width; ++x) taken[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
        cells.push_back({row, column});
        *rows = std::max(*rows, row + item.height);
        column += item.width;
    }
    return cells;
}

// A document in its cell; a group's parent where its grid's children fill
// its block, the children standing in its plane, the parent 4 behind it.
void placeDocuments(GalleryLayout& layout, const std::vector<GalleryItem>& items, std::size_t count,
                    const std::vector<const GalleryGroup*>& groupOf) {
    int rows = 0;
    std::vector<ItemCell> cells = placeItems(items, items.size(), layout.columns, &rows);
    layout.documentPlaces.assign(count, Point3{0, 0, 0});
    std::size_t cols = static_cast<std::size_t>(layout.columns);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const GalleryItem& item = items[i];
        std::size_t first = static_cast<std::size_t>(cells[i].row) * cols + static_cast<std::size_t>(cells[i].column);
        if (item.children == 0) {
            layout.documentPlaces[item.document] = layout.place(first);
            continue;
        }
        Point3 low = layout.place(first), high = layout.place(first + static_cast<std::size_t>(item.height - 1) * cols);
        float left = layout.columnMiddles[static_cast<std::size_t>(cells[i].column)];
        float right = layout.columnMiddles[static_cast<std::size_t>(cells[i].column + item.width - 1)];
        int r = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(item.children)) + 1));
        float halfRows = 2.0f * static_cast<float>(r - 1);
        // The cells' middle stands 2 beside and above the parent. At whole
        // numbers the cells' places need no rounding, which would set two
        // columns either side of x = 0 a unit closer.
        Point3 parent{std::round((left + right) / 2 - 2),
                      std::ceil(std::fmax(low.y - kPageHeight / 2 - 1.5f + halfRows, 2 + halfRows)),
                      (low.z + high.z) / 2 - 4};
        layout.documentPlaces[item.document] = parent;
        std::vector<Point3> grid = gridPlaces(parent, item.children);
        const std::vector<std::size_t>& children = groupOf[item.document]->children;
        for (std::size_t c = 0; c < children.size() && c < grid.size(); ++c)
            if (children[c] < count) layout.documentPlaces[children[c]] = grid[c];
    }
}

}  // namespace

// The column count that shows the first view's pages largest.
GalleryLayout GalleryLayout::forDocuments(std::size_t count, double aspect, double pageAspect,
                                          const std::vector<GalleryGroup>& groups) {
    GalleryLayout layout;
    if (!(aspect > 0)) aspect = 4.0 / 3;
    if (!(pageAspect > 0)) pageAspect = 1;
    layout.pageAspect = static_cast<float>(std::min(pageAspect, kWidestCell));
    float pageWidth = kPageHeight * layout.pageAspect;

    // The reading order's items, and those the first view holds: the first kGalleryFirstView documents'.
    std::vector<const GalleryGroup*> groupOf(count, nullptr);
    std::vector<bool> child(count, false);
    for (const GalleryGroup& group : groups) {
        if (group.parent >= count) continue;
        groupOf[group.parent] = &group;
        for (std::size_t c : group.children)
            if (c < count && c != group.parent) child[c] = true;
    }
    std::vector<GalleryItem> items;
    for (std::size_t i = 0; i < count; ++i) {
        if (child[i] && !groupOf[i]) continue;
        if (groupOf[i] && !groupOf[i]->children.empty())
            items.push_back(blockFor(i, groupOf[i]->children.size(), pageWidth, kPageHeight + kGapUp));
        else
            items.push_back({i});
    }
    std::size_t shownItems = 0, shownDocuments = 0;
    int widestItem = 1;
    while (shownItems < items.size() &&
           (shownItems == 0 || shownDocuments + items[shownItems].documents <= kGalleryFirstView)) {
        shownDocuments += items[shownItems].documents;
        widestItem = std::max(widestItem, items[shownItems].width);
        ++shownItems;
    }
    int cellsShown = 0;
    for (std::size_t i = 0; i < shownItems; ++i) cellsShown += items[i].width * items[i].height;
    cellsShown = std::max(cellsShown, 1);

    float best = std::numeric_limits<float>::max();
    for (int columns = widestItem; columns <= std::max(cellsShown, widestItem); ++columns) {
        int rows = 0;
        placeItems(items, shownItems, columns, &rows);
        rows = std::max(rows, 1);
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
    placeDocuments(layout, items, count, groupOf);
    return layout;
}

Point3 GalleryLayout::placeOf(std::size_t document) const {
    return document < documentPlaces.size() ? documentPlaces[document] : place(document);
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
