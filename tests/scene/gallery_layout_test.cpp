// The gallery of a world of files, seen through the program's own matrices
// from its start camera at 1024 x 768: every page of the first view whole on
// the screen, readable, uncovered and in reading order; later rows recede.
#include "scene/gallery_layout.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gl_test.h"
#include "scene/world_object.h"

namespace {

const int kWidth = 1024, kHeight = 768;

struct ScreenBox {
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;  // window pixels, y up
    bool overlaps(const ScreenBox& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

// A square page at `place`, turned to face the camera as a document is drawn.
ScreenBox projectPage(const Camera& camera, Point3 place) {
    WorldObject page;
    page.camera = const_cast<Camera*>(&camera);
    page.x = place.x;
    page.y = place.y;
    page.z = place.z;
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
    ScreenBox box;
    for (float cx : {-0.5f, 0.5f})
        for (float cy : {-0.5f, 0.5f}) {
            GLdouble sx, sy, sz;
            gluProject(cx, cy, 0, modelView, projection, viewport, &sx, &sy, &sz);
            box.left = std::min(box.left, sx);
            box.right = std::max(box.right, sx);
            box.bottom = std::min(box.bottom, sy);
            box.top = std::max(box.top, sy);
        }
    glLoadIdentity();
    return box;
}

float distanceFrom(const Camera& camera, Point3 p) {
    return std::hypot(p.x - camera.x, p.y - camera.y, p.z - camera.z);
}

}  // namespace

struct GalleryLayoutTest : GlTest {};

TEST_F(GalleryLayoutTest, FirstViewShowsEveryPageWholeReadableUncoveredInReadingOrder) {
    for (std::size_t count : {1u, 7u, 50u, 200u, 1000u}) {
        GalleryLayout layout = GalleryLayout::forDocuments(count, static_cast<double>(kWidth) / kHeight);
        Camera camera;
        layout.aimStartCamera(camera);
        std::size_t shown = std::min(count, kGalleryFirstView);
        std::vector<ScreenBox> boxes;
        for (std::size_t i = 0; i < shown; ++i) {
            ScreenBox box = projectPage(camera, layout.place(i));
            SCOPED_TRACE("document " + std::to_string(i) + " of " + std::to_string(count));
            EXPECT_GE(box.left, 0);
            EXPECT_LE(box.right, kWidth);
            EXPECT_GE(box.bottom, 70) << "clear of the counters' lines";
            EXPECT_LE(box.top, kHeight);
            EXPECT_GE(box.top - box.bottom, 40);
            if (i > 0) {
                const ScreenBox& before = boxes.back();
                bool sameRow = i % static_cast<std::size_t>(layout.columns) != 0;
                if (sameRow) {
                    EXPECT_GT(box.left, before.right) << "left to right";
                } else {
                    EXPECT_GT(box.bottom, before.top) << "a new row stands beyond the last";
                }
            }
            for (std::size_t j = 0; j < boxes.size(); ++j)
                EXPECT_FALSE(box.overlaps(boxes[j])) << "covers document " << j;
            boxes.push_back(box);
        }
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
