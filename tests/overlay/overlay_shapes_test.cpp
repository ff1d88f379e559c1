/*
 * Checks the overlay's discs and rectangles at two levels. Some tests set and remove shapes by
 * name through a WorldContext, then read the lists this leaves in the Scene, where y is stored as
 * the window height minus the given y. Others call the drawing routines directly and read back
 * pixels and GL state. Tests that read pixels clear the window first, so what they find comes from
 * the shapes under test.
 */
#include "overlay/overlay_shapes.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/camera.h"
#include "gl_state.h"
#include "gl_test.h"
#include "menus/radial_menu.h"
#include "scene/scene.h"
#include "scene/world_context.h"

namespace {

// Members are built in this order, so the scene and the context receive addresses of objects that
// already exist.
struct OverlayShapesTest : GlTest {
    Camera camera;
    Scene scene{&camera};
    WorldContext context{&scene, &camera};
};

}  // namespace

// The third call differs from the first in every number, so a field left at its old value fails
// the test. The updated disc must keep index 0, ahead of "other".
TEST_F(OverlayShapesTest, SettingADiscAgainUpdatesItInItsPlace) {
    context.setDisc(10, 20, 75, 0, 0, 0, 0.1f, "cursor");
    context.setDisc(1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, "other");
    context.setDisc(30, 40, 60, 0.5f, 0.6f, 0.7f, 0.8f, "cursor");

    ASSERT_EQ(scene.discs.size(), 2u);
    const OverlayDisc& cursor = scene.discs[0];
    EXPECT_EQ(cursor.name, "cursor");
    EXPECT_EQ(cursor.x, 30);
    EXPECT_EQ(cursor.y, windowHeight() - 40);
    EXPECT_EQ(cursor.radius, 60);
    EXPECT_EQ(cursor.red, 0.5f);
    EXPECT_EQ(cursor.green, 0.6f);
    EXPECT_EQ(cursor.blue, 0.7f);
    EXPECT_EQ(cursor.alpha, 0.8f);
    EXPECT_EQ(scene.discs[1].name, "other");
    EXPECT_EQ(scene.discs[1].x, 1);
}

TEST_F(OverlayShapesTest, RemoveShapeRemovesTheFirstRectangleOfThatNameOnly) {
    struct RemoveCase {
        std::vector<std::string> rects;
        std::string name;
        bool removed;
        std::vector<std::string> rectsLeft;
    };
    // The first case holds no rectangle, only the disc named "cursor": false shows that discs are
    // not searched. The last one shows that names are compared with their case.
    const RemoveCase cases[] = {
        {{}, "cursor", false, {}},
        {{"cursor"}, "cursor", true, {}},
        {{"a", "select", "b"}, "select", true, {"a", "b"}},
        {{"a"}, "select", false, {"a"}},
        {{"select"}, "Select", false, {"select"}},
    };
    for (const RemoveCase& c : cases) {
        // A new scene for each case, so rectangles left by one case cannot count in the next.
        Scene fresh(&camera);
        WorldContext freshContext{&fresh, &camera};
        freshContext.setDisc(100, 100, 75, 0, 0, 0, 0.1f, "cursor");
        for (const std::string& name : c.rects) freshContext.setRect(1, 2, 3, 4, 0, 0, 0, 0.2f, name);

        EXPECT_EQ(freshContext.removeShape(c.name), c.removed) << c.name;
        std::vector<std::string> left;
        for (const OverlayRect& rect : fresh.rects) left.push_back(rect.name);
        EXPECT_EQ(left, c.rectsLeft) << c.name;
        // The disc must survive even when a rectangle of the same name was removed, as in the
        // second case.
        ASSERT_EQ(fresh.discs.size(), 1u) << c.name;
        EXPECT_EQ(fresh.discs[0].name, "cursor");
    }

    context.setRect(10, 10, 50, 50, 0, 0, 0, 0.2f, "select");
    EXPECT_TRUE(context.removeShape("select"));
    EXPECT_FALSE(context.removeShape("select"));
}

TEST_F(OverlayShapesTest, SetOperationsFlipYWithTheWindowHeight) {
    // The table below is worked out for this height, so another height stops the test at once.
    ASSERT_EQ(windowHeight(), 768);
    struct FlipCase {
        int given;
        int stored;
    };
    const FlipCase cases[] = {{0, 768}, {768, 0}, {100, 668}};
    for (const FlipCase& c : cases) {
        // Reusing the names updates the shapes in place, so index 0 holds the current case in each
        // round.
        context.setDisc(5, c.given, 75, 0, 0, 0, 0.1f, "cursor");
        EXPECT_EQ(scene.discs[0].y, c.stored) << c.given;
        EXPECT_EQ(scene.discs[0].x, 5);
        // The second y is the mirror of the first, so the flip gives back the given value: for
        // 100, y0 becomes 668 and y1 becomes 768 - 668 = 100.
        context.setRect(5, c.given, 6, 768 - c.given, 0, 0, 0, 0.2f, "select");
        EXPECT_EQ(scene.rects[0].y0, c.stored) << c.given;
        EXPECT_EQ(scene.rects[0].y1, c.given) << c.given;
        EXPECT_EQ(scene.rects[0].x0, 5);
        EXPECT_EQ(scene.rects[0].x1, 6);
    }
}

// The first disc is drawn last, on top: hiding and showing it again keeps it there.
TEST_F(OverlayShapesTest, HiddenDiscStaysAndReturnsAtItsListPlace) {
    context.setDisc(200, 300, 75, 1, 0, 0, 0.5f, "cursor");
    context.setDisc(200, 300, 75, 0, 0, 1, 0.5f, "other");
    const int x = 200, y = windowHeight() - 300;

    // A negative radius hides the disc but keeps its entry. Were the entry dropped, the later call
    // would append "cursor" after "other" and change which one is on top.
    context.setDisc(200, 300, -1, 1, 0, 0, 0.5f, "cursor");
    ASSERT_EQ(scene.discs.size(), 2u);
    EXPECT_EQ(scene.discs[0].name, "cursor");
    clearTo(0, 0, 0);
    scene.drawOverlay();
    EXPECT_TRUE(pixelNear(readPixel(x, y), 0, 0, 128));

    context.setDisc(200, 300, 75, 1, 0, 0, 0.5f, "cursor");
    ASSERT_EQ(scene.discs.size(), 2u);
    EXPECT_EQ(scene.discs[0].name, "cursor");
    // Blue is drawn first and gives (0, 0, 128) on black; red at 0.5 then adds 128 and halves the
    // blue to 64. The opposite order would give (64, 0, 128).
    clearTo(0, 0, 0);
    scene.drawOverlay();
    // Red at half opacity over the blue one.
    EXPECT_TRUE(pixelNear(readPixel(x, y), 128, 0, 64));
}

// 18 slices: the inscribed 18-gon, 9 r^2 sin 20 deg in area (the 36-gon and
// the circle are 267 and 356 pixels away), with corners straight below and
// above the centre and upright sides 75 cos 10 deg = 73.9 to the left and right.
TEST_F(OverlayShapesTest, DiscIsTheInscribedEighteenGon) {
    clearTo(0, 0, 0);
    drawDisc(300, 300, 75, 1, 1, 1, 1);
    LitPixels lit = litPixels(readRegion(200, 200, 200, 200));
    // 9 * 75 * 75 * sin 20 deg is about 17315. The tolerance of 60 is well below the 267 pixels to
    // the 36-gon, so a different slice count fails.
    EXPECT_NEAR(lit.count, 17315, 60);
    EXPECT_EQ(lit.bottom, 225);
    EXPECT_EQ(lit.top, 374);
    EXPECT_EQ(lit.left, 226);
    EXPECT_EQ(lit.right, 373);
}

TEST_F(OverlayShapesTest, RectangleCornersInAnyOrderCoverTheSamePixels) {
    const int corners[][4] = {{50, 50, 100, 100}, {100, 100, 50, 50}, {50, 100, 100, 50}, {100, 50, 50, 100}};
    clearTo(0, 0, 0);
    drawRect(50, 50, 100, 100, 1, 1, 1, 1);
    // The region reaches 20 pixels beyond the rectangle on each side, so stray pixels outside it
    // also break the comparison.
    Region reference = readRegion(30, 30, 90, 90);
    // Ties the reference to a known size; otherwise four empty pictures would compare as equal.
    EXPECT_EQ(litPixels(reference).count, 50 * 50);
    for (const auto& c : corners) {
        clearTo(0, 0, 0);
        drawRect(c[0], c[1], c[2], c[3], 1, 1, 1, 1);
        EXPECT_EQ(readRegion(30, 30, 90, 90).rgba, reference.rgba) << c[0] << ',' << c[1] << ' ' << c[2] << ',' << c[3];
    }
}

TEST_F(OverlayShapesTest, ColourIsClampedAndAlphaKept) {
    struct Routine {
        const char* name;
        void (*draw)();
    };
    const Routine routines[] = {
        {"disc", [] { drawDisc(300, 300, 50, 2, -1, 0.5f, 0.3f); }},
        {"rectangle", [] { drawRect(250, 250, 350, 350, 2, -1, 0.5f, 0.3f); }},
        {"menu item", [] {
             RadialMenuItem item("", 1);
             item.x = 300;
             item.y = 300;
             item.radius = 60;
             item.red = 2;
             item.green = -1;
             item.blue = 0.5f;
             item.alpha = 0.3f;
             item.draw(0, 0);
         }},
    };
    for (const Routine& routine : routines) {
        // The background is not black, so the result depends on alpha: red is 0.3 * 1 + 0.7 * 0.2
        // = 0.44, or 112 of 255.
        clearTo(0.2f, 0.4f, 0.6f);
        routine.draw();
        // 0.3 * (1, 0, 0.5) + 0.7 * (0.2, 0.4, 0.6)
        EXPECT_TRUE(pixelNear(readPixel(300, 300), 112, 71, 145)) << routine.name;
        // The frame buffer limits colours by itself, so an unclamped red of 2 could give the same
        // pixel. The current colour shows what the routine passed to GL.
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], 1) << routine.name;
        EXPECT_FLOAT_EQ(colour[1], 0) << routine.name;
        EXPECT_FLOAT_EQ(colour[2], 0.5f) << routine.name;
        EXPECT_FLOAT_EQ(colour[3], 0.3f) << routine.name;
    }
}

TEST_F(OverlayShapesTest, RoutinesRestoreTheStateAndLeaveDepthTestingAlone) {
    struct Routine {
        const char* name;
        void (*draw)();
        bool visible;
    };
    // Radius 0 lights no pixel but still goes through the state changes, unlike a negative radius,
    // which the next test covers.
    const Routine routines[] = {
        {"disc", [] { drawDisc(300, 300, 50, 1, 1, 1, 1); }, true},
        {"disc of radius 0", [] { drawDisc(300, 300, 0, 1, 1, 1, 1); }, false},
        {"rectangle", [] { drawRect(250, 250, 350, 350, 1, 1, 1, 1); }, true},
    };
    for (const Routine& routine : routines)
        for (bool depthTest : {true, false}) {
            // Both settings are tried, because a routine that forced depth testing on or off would
            // still pass with one of them.
            clearTo(0, 0, 0);
            disturbGlState(depthTest);
            GlState before = readGlState();
            routine.draw();
            GlState after = readGlState();
            // Lighting, matrix mode and line width are expected at fixed values, whatever they
            // were before. Depth testing and the projection must equal what the routine found.
            EXPECT_TRUE(after.lighting) << routine.name;
            EXPECT_EQ(after.matrixMode, GL_MODELVIEW) << routine.name;
            EXPECT_EQ(after.lineWidth, 1) << routine.name;
            EXPECT_EQ(after.depthTest, depthTest) << routine.name;
            // A push without its pop would show here as a deeper projection stack.
            EXPECT_EQ(after.projectionDepth, before.projectionDepth) << routine.name;
            EXPECT_EQ(after.projection, before.projection) << routine.name;
            EXPECT_EQ(litPixels(readRegion(200, 200, 200, 200)).count > 0, routine.visible) << routine.name;
        }
}

TEST_F(OverlayShapesTest, NegativeRadiusDiscChangesNothing) {
    clearTo(0, 0, 0);
    disturbGlState(false);
    GlState before = readGlState();
    drawDisc(300, 300, -1, 1, 1, 1, 1);
    GlState after = readGlState();
    // Lighting stays off and the matrix mode stays at projection, as disturbGlState left them: a
    // hidden disc must not even set the usual end state.
    EXPECT_FALSE(after.lighting);
    EXPECT_EQ(after.matrixMode, GL_PROJECTION);
    EXPECT_EQ(after.lineWidth, before.lineWidth);
    EXPECT_FALSE(after.depthTest);
    EXPECT_EQ(after.projection, before.projection);
    EXPECT_EQ(litPixels(readRegion(200, 200, 200, 200)).count, 0);
}
