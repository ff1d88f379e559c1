// The gallery of a world of files, seen through the program's own matrices
// from its start camera at 1024 x 768: every page of the first view whole on
// the screen, readable, uncovered and in reading order; later rows recede.
#include "scene/gallery_layout.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gl_test.h"
#include "scene/world_object.h"

namespace {

const int kWidth = 1024, kHeight = 768;

struct ScreenPoint {
    double x, y;
};

// A page as drawn: its corners on the screen (a page turned toward the camera
// at the view's side slants), the box around them, and its height through its middle.
struct ScreenBox {
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;  // window pixels, y up
    ScreenPoint corners[4];  // in turn round the page
    ScreenPoint middleTop, middleBottom;
    double height() const { return middleTop.y - middleBottom.y; }
    ScreenPoint centre() const { return {(middleTop.x + middleBottom.x) / 2, (middleTop.y + middleBottom.y) / 2}; }
    // The two pages share more than an edge: no line separates them.
    bool overlaps(const ScreenBox& o) const { return !separatedAlongAnEdgeOf(o) && !o.separatedAlongAnEdgeOf(*this); }
    bool separatedAlongAnEdgeOf(const ScreenBox& o) const {
        for (int i = 0; i < 4; ++i) {
            ScreenPoint a = corners[i], b = corners[(i + 1) % 4];
            double nx = a.y - b.y, ny = b.x - a.x;
            double low = 1e18, high = -1e18, otherLow = 1e18, otherHigh = -1e18;
            for (const ScreenPoint& c : corners) {
                low = std::min(low, nx * c.x + ny * c.y);
                high = std::max(high, nx * c.x + ny * c.y);
            }
            for (const ScreenPoint& c : o.corners) {
                otherLow = std::min(otherLow, nx * c.x + ny * c.y);
                otherHigh = std::max(otherHigh, nx * c.x + ny * c.y);
            }
            if (high <= otherLow + 1e-6 || otherHigh <= low + 1e-6) return true;
        }
        return false;
    }
};

// A page of that shape and scale at `place`, turned to face the camera as a document is drawn.
ScreenBox projectPage(const Camera& camera, Point3 place, PageShape shape = {}, float scale = 3) {
    WorldObject page;
    page.camera = const_cast<Camera*>(&camera);
    page.x = place.x;
    page.y = place.y;
    page.z = place.z;
    page.scale = scale;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, static_cast<double>(kWidth) / kHeight, 1, 100000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera.applyView();
    glTranslatef(page.x, page.y, page.z);
    glScalef(page.scale, page.scale, page.scale);
    glRotatef(page.facingAngle(), 0, 1, 0);
    GLdouble modelView[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    const GLint viewport[4] = {0, 0, kWidth, kHeight};
    auto onScreen = [&](float px, float py) {
        GLdouble sx, sy, sz;
        gluProject(px, py, 0, modelView, projection, viewport, &sx, &sy, &sz);
        return ScreenPoint{sx, sy};
    };
    ScreenBox box;
    float w = 0.5f * shape.width, h = 0.5f * shape.height;
    const float round[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    for (int i = 0; i < 4; ++i) {
        ScreenPoint c = box.corners[i] = onScreen(round[i][0], round[i][1]);
        box.left = std::min(box.left, c.x);
        box.right = std::max(box.right, c.x);
        box.bottom = std::min(box.bottom, c.y);
        box.top = std::max(box.top, c.y);
    }
    box.middleTop = onScreen(0, h);
    box.middleBottom = onScreen(0, -h);
    glLoadIdentity();
    return box;
}

float distanceFrom(const Camera& camera, Point3 p) {
    return std::hypot(p.x - camera.x, p.y - camera.y, p.z - camera.z);
}

}  // namespace

struct GalleryLayoutTest : GlTest {};

// The folders' shapes: a photograph of 3:2, a portrait page of 2:3, a square, and the three in turn.
const PageShape kLandscape{1, 2.0f / 3}, kPortrait{2.0f / 3, 1}, kSquare{1, 1};
struct FolderShapes {
    const char* name;
    std::vector<PageShape> cycle;  // document i has cycle[i % size]
};
const FolderShapes kFolderShapes[] = {
    {"square", {kSquare}},
    {"landscape 3:2", {kLandscape}},
    {"portrait 2:3", {kPortrait}},
    {"mixed", {kLandscape, kPortrait, kSquare}},
};

TEST_F(GalleryLayoutTest, FirstViewShowsEveryPageWholeReadableUncoveredInReadingOrder) {
    for (const FolderShapes& folder : kFolderShapes)
        for (std::size_t count : {1u, 7u, 50u, 200u, 1000u}) {
            std::vector<PageShape> shapes;
            for (std::size_t i = 0; i < count; ++i) shapes.push_back(folder.cycle[i % folder.cycle.size()]);
            GalleryLayout layout = GalleryLayout::forDocuments(count, static_cast<double>(kWidth) / kHeight,
                                                               GalleryLayout::cellAspectFor(shapes));
            Camera camera;
            layout.aimStartCamera(camera);
            std::size_t shown = std::min(count, kGalleryFirstView);
            std::vector<ScreenBox> boxes;
            double lowest = 1e9;
            for (std::size_t i = 0; i < shown; ++i) {
                ScreenBox box = projectPage(camera, layout.place(i), shapes[i], layout.pageScale(shapes[i]));
                SCOPED_TRACE(std::string(folder.name) + ": document " + std::to_string(i) + " of " +
                             std::to_string(count));
                EXPECT_GE(box.left, 0);
                EXPECT_LE(box.right, kWidth);
                EXPECT_GE(box.bottom, 70) << "clear of the counters' lines";
                EXPECT_LE(box.top, kHeight);
                EXPECT_GE(box.height(), 40);
                lowest = std::min(lowest, box.height());
                std::size_t columns = static_cast<std::size_t>(layout.columns);
                if (i % columns != 0) {
                    EXPECT_GT(box.left, boxes.back().right) << "left to right";
                } else if (i > 0) {
                    EXPECT_GT(box.centre().y, boxes[i - columns].middleTop.y) << "a new row stands beyond the last";
                }
                for (std::size_t j = 0; j < boxes.size(); ++j)
                    EXPECT_FALSE(box.overlaps(boxes[j])) << "covers document " << j;
                boxes.push_back(box);
            }
            std::printf("%-14s %5zu documents: %d x %d, smallest page %.1f px high\n", folder.name, count,
                        layout.columns, layout.rowsInView, lowest);
        }
}

// Beyond the first view the rows go on, each farther from the start camera,
// which stays where it was for the first view's documents.
TEST_F(GalleryLayoutTest, RowsBeyondTheFirstViewRecedeInOrder) {
    double aspect = static_cast<double>(kWidth) / kHeight;
    GalleryLayout many = GalleryLayout::forDocuments(1000, aspect);
    GalleryLayout firstView = GalleryLayout::forDocuments(kGalleryFirstView, aspect);
    Camera camera, firstCamera;
    many.aimStartCamera(camera);
    firstView.aimStartCamera(firstCamera);
    EXPECT_EQ(many.columns, firstView.columns);
    EXPECT_FLOAT_EQ(camera.z, firstCamera.z);
    std::size_t columns = static_cast<std::size_t>(many.columns);
    float lastRowDistance = 0;
    for (std::size_t i = 0; i < 1000; i += columns) {
        Point3 rowMiddle = many.place(i + columns / 2);
        float distance = distanceFrom(camera, {0, rowMiddle.y, rowMiddle.z});
        if (i >= kGalleryFirstView) {
            EXPECT_GT(distance, lastRowDistance) << "row of document " << i;
        }
        lastRowDistance = distance;
        EXPECT_EQ(many.slotNear(many.place(i).x, many.place(i).y), i);
        EXPECT_EQ(many.slotNear(many.place(i + columns - 1).x, many.place(i + columns - 1).y), i + columns - 1);
    }
}

// A folder inside the folder takes a block as large as its collection's grid, at its place in
// the reading order: the parent, 4 behind its children, and every child on the screen whole,
// none covering another page, the folder's files before it before it and those after it after.
TEST_F(GalleryLayoutTest, AFolderInsideHasRoomForItsGridInTheFirstView) {
    struct Folder {
        std::size_t before, children, after;
    };
    for (const Folder& folder : {Folder{0, 3, 0}, Folder{3, 5, 0}, Folder{10, 8, 4}, Folder{40, 12, 20}}) {
        std::size_t count = folder.before + 1 + folder.children + folder.after;
        GalleryGroup group{folder.before, {}};
        for (std::size_t c = 0; c < folder.children; ++c) group.children.push_back(folder.before + 1 + c);
        GalleryLayout layout = GalleryLayout::forDocuments(count, static_cast<double>(kWidth) / kHeight, 1, {group});
        Camera camera;
        layout.aimStartCamera(camera);
        std::vector<ScreenBox> boxes;
        ScreenBox block;
        for (std::size_t i = 0; i < count; ++i) {
            bool parent = i == group.parent, child = i > group.parent && i <= group.parent + folder.children;
            // A collection enlarges its parent by a tenth.
            ScreenBox box = projectPage(camera, layout.placeOf(i), {}, parent ? 3.3f : 3);
            SCOPED_TRACE(std::to_string(folder.before) + " + " + std::to_string(folder.children) + " + " +
                         std::to_string(folder.after) + ": document " + std::to_string(i));
            EXPECT_GE(box.left, 0);
            EXPECT_LE(box.right, kWidth);
            EXPECT_GE(box.bottom, 70) << "clear of the counters' lines";
            EXPECT_LE(box.top, kHeight);
            for (std::size_t j = 0; j < boxes.size(); ++j)
                EXPECT_FALSE(box.overlaps(boxes[j])) << "covers document " << j;
            if (parent || child) {
                block.left = std::min(block.left, box.left);
                block.right = std::max(block.right, box.right);
                block.bottom = std::min(block.bottom, box.bottom);
                block.top = std::max(block.top, box.top);
            }
            if (child) {
                EXPECT_NEAR(layout.placeOf(i).z, layout.placeOf(group.parent).z + 4, 1e-4);
            }
            boxes.push_back(box);
        }
        for (std::size_t i = 0; i < count; ++i) {
            ScreenPoint c = boxes[i].centre();
            if (i < group.parent) {
                EXPECT_TRUE(c.x < block.left || c.y < block.bottom) << "document " << i << " is not before the folder";
            }
            if (i > group.parent + folder.children) {
                EXPECT_TRUE(c.x > block.right || c.y > block.bottom) << "document " << i << " is not after the folder";
            }
        }
    }
}
