/*
 * Checks the 2D pass that a scene draws over its 3D picture: message lines, rectangles, discs and
 * open menus. Tests fill the scene directly or through the world context, clear the window, call
 * drawOverlay and read pixels back. Stacking order is deduced from blended colours, since
 * half-transparent layers give different results in each order. Shapes and menus are placed with y
 * counted from the top, whereas pixels are read from the bottom, hence the repeated subtraction
 * from the window height.
 */
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "../menus/general_menu.h"
#include "text/screen_text.h"
#include "camera/camera.h"
#include "gl_test.h"
#include "menus/radial_menu.h"
#include "scene/scene.h"
#include "scene/world_context.h"

namespace {

// The member order matters: scene takes the camera's address and context takes both, so each is
// built after what it points to and destroyed before it. GoogleTest makes a new fixture for each
// test, so no lines or shapes carry over.
struct OverlayPassTest : GlTest {
    Camera camera;
    Scene scene{&camera};
    WorldContext context{&scene, &camera};
};

// The upper left quarter, where the message lines are.
GlTest::Region hudArea() { return GlTest::readRegion(0, GlTest::windowHeight() - 300, 400, 300); }

// Where the glyphs of a text start to the right of its drawing position.
int leftBearing(const std::string& text) {
    // Wipes the window, so call it before drawing anything to be measured. The region starts 10
    // pixels left of the drawing position, so a glyph reaching left of it gives a negative result.
    GlTest::clearTo(1, 1, 1);
    glColor3f(0, 0, 0);
    drawScreenText(100, 100, text);
    return findInk(GlTest::readRegion(90, 90, 100, 40)).left - 100;
}

}  // namespace

TEST_F(OverlayPassTest, HudLineIndexOutsideTheTenChangesNothing) {
    context.setHudLine("first", 0);
    context.setHudLine("last", 9);
    const std::deque<std::string> before = scene.hudLines;
    ASSERT_EQ(before[0], "first");
    ASSERT_EQ(before[9], "last");
    // 10 is the first index past the end and -1 the last before the start. Comparing the whole
    // container also catches a line being added.
    for (int index : {10, -1, 11, 1000}) {
        context.setHudLine("stray", index);
        EXPECT_EQ(scene.hudLines, before) << index;
    }
}

// Baselines 35 pixels below the top and 20 apart, 10 pixels from the left;
// "H" sits on its baseline, so its lowest dark row is the baseline.
TEST_F(OverlayPassTest, EachLineIsDrawnAtItsOwnRowAlone) {
    ASSERT_EQ(windowHeight(), 768);
    const int bearing = leftBearing("HHH");
    struct LineCase {
        int index;
        int baseline;
    };
    const LineCase cases[] = {{0, 733}, {9, 553}, {4, 653}};
    for (const LineCase& c : cases) {
        // A new scene per case leaves one line with text, so ink found anywhere in the area must
        // come from that line.
        Scene fresh(&camera);
        fresh.setHudLine("HHH", c.index);
        clearTo(1, 1, 1);
        fresh.drawOverlay();
        Ink ink = findInk(hudArea());
        ASSERT_TRUE(ink.found()) << c.index;
        EXPECT_EQ(ink.bottom, c.baseline) << c.index;
        EXPECT_LT(ink.top, c.baseline + 20) << c.index;
        EXPECT_EQ(ink.left, 10 + bearing) << c.index;
    }
}

TEST_F(OverlayPassTest, LineStaysUntilRewrittenAndEmptyTextClearsIt) {
    const int baseline = windowHeight() - 35 - 20 * 3;
    context.setHudLine("Recalled Location: 4", 3);
    for (int frame = 0; frame < 2; ++frame) {
        context.setHudLine("", 6);
        clearTo(1, 1, 1);
        scene.drawOverlay();
        Ink ink = findInk(hudArea());
        ASSERT_TRUE(ink.found()) << frame;
        EXPECT_GE(ink.bottom, baseline - 5) << frame;
        EXPECT_LT(ink.top, baseline + 20) << frame;
    }
    context.setHudLine("", 3);
    EXPECT_EQ(scene.hudLines[3], "");
    clearTo(1, 1, 1);
    scene.drawOverlay();
    EXPECT_FALSE(findInk(hudArea()).found());
}

// Within a kind, the record created first is drawn last.
TEST_F(OverlayPassTest, FirstShapeOfAKindLiesOnTop) {
    for (bool discs : {true, false}) {
        Scene fresh(&camera);
        if (discs) {
            fresh.setDisc(300, 300, 75, 1, 0, 0, 0.5f, "first");
            fresh.setDisc(300, 300, 75, 0, 0, 1, 0.5f, "second");
        } else {
            fresh.setRect(250, 250, 350, 350, 1, 0, 0, 0.5f, "first");
            fresh.setRect(250, 250, 350, 350, 0, 0, 1, 0.5f, "second");
        }
        clearTo(0, 0, 0);
        fresh.drawOverlay();
        // Blue drawn first leaves 128 blue; red over it gives 128 red and halves the blue to 64.
        // The opposite order would give (64, 0, 128).
        EXPECT_TRUE(pixelNear(readPixel(300, windowHeight() - 300), 128, 0, 64)) << (discs ? "discs" : "rects");
    }
}

TEST_F(OverlayPassTest, CursorOverTheRubberBandIsDarkerThanEither) {
    context.setRect(100, 100, 400, 400, 0, 0, 0, 0.2f, "select");
    context.setDisc(400, 400, 75, 0, 0, 0, 0.1f, "cursor");
    clearTo(1, 1, 1);
    scene.drawOverlay();
    const int h = windowHeight();
    // The three points lie in the rectangle alone, in the disc alone (50 right of its centre, past
    // the edge at x = 400) and in both. Black layers multiply the white, 255 * 0.8 = 204 and 255 *
    // 0.9 = 230, so the result does not depend on their order.
    Pixel band = readPixel(200, h - 200);
    Pixel disc = readPixel(450, h - 400);
    Pixel both = readPixel(380, h - 380);
    EXPECT_TRUE(pixelNear(band, 204, 204, 204));
    EXPECT_TRUE(pixelNear(disc, 230, 230, 230));
    EXPECT_TRUE(pixelNear(both, 184, 184, 184));  // 0.9 * 0.8 of white
    EXPECT_LT(both.r, band.r);
    EXPECT_LT(both.r, disc.r);
}

TEST_F(OverlayPassTest, DiscIsDrawnOverAnOpenMenu) {
    std::unique_ptr<RadialMenu> menu = generalMenu(512, 384);
    context.openMenu(menu.get());
    context.setDisc(512, 384, 75, 1, 0, 0, 0.5f, "cursor");
    clearTo(0, 0, 0);
    scene.drawOverlay();

    // Below the "Exit" label, inside both the centre item and the disc.
    Pixel p = readPixel(512, windowHeight() - 384 - 40);
    // Both at half opacity over black, in the two possible orders.
    const float item[3] = {0.6f, 0.7f, 0.6f};
    const float red[3] = {1, 0, 0};
    int discOnTop[3], menuOnTop[3];
    for (int i = 0; i < 3; ++i) {
        // The top layer counts half and the lower one a quarter, as it is halved twice; adding 0.5
        // rounds to nearest. Red is 166 with the disc on top and 140 with the menu on top, far
        // enough apart for the tolerance of 10 below.
        discOnTop[i] = static_cast<int>(255 * (0.5f * red[i] + 0.25f * item[i]) + 0.5f);
        menuOnTop[i] = static_cast<int>(255 * (0.5f * item[i] + 0.25f * red[i]) + 0.5f);
    }
    EXPECT_TRUE(pixelNear(p, discOnTop[0], discOnTop[1], discOnTop[2]));
    EXPECT_FALSE(pixelNear(p, menuOnTop[0], menuOnTop[1], menuOnTop[2], 10));
}

// Depth 0.5 of the 2D shapes loses against a quad just behind the near plane
// wherever depth testing is on.
TEST_F(OverlayPassTest, PassIgnoresSceneDepthAndRestoresTheState) {
    std::unique_ptr<RadialMenu> menu = generalMenu(700, 384);
    context.openMenu(menu.get());
    context.setHudLine("Bookmarked Location: 1", 5);
    context.setRect(100, 500, 200, 600, 0, 0, 0, 1, "select");
    context.setDisc(300, 600, 50, 0, 0, 0, 1, "cursor");

    // The quad is white like the background, so it changes only the depth buffer. Lighting is
    // switched off so that glColor3f alone sets its colour.
    clearTo(1, 1, 1);
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glVertex3f(-10, -10, -1.001f);
    glVertex3f(10, -10, -1.001f);
    glVertex3f(10, 10, -1.001f);
    glVertex3f(-10, 10, -1.001f);
    glEnd();
    glEnable(GL_LIGHTING);
    // Leaves the wrong matrix mode selected on purpose, so that finding GL_MODELVIEW at the end
    // shows the pass set it.
    glMatrixMode(GL_PROJECTION);

    scene.drawOverlay();
    const int h = windowHeight();
    EXPECT_TRUE(pixelNear(readPixel(150, h - 550), 0, 0, 0)) << "rectangle";
    EXPECT_TRUE(pixelNear(readPixel(300, h - 600), 0, 0, 0)) << "disc";
    // Half of (0.6, 0.7, 0.6) over white: 255 * (0.3 + 0.5) = 204 and 255 * (0.35 + 0.5) = 217.
    EXPECT_TRUE(pixelNear(readPixel(700, h - 384 - 40), 204, 217, 204)) << "menu";
    // The rectangle and disc lie below this area and the menu's labels outside it, so dark pixels
    // here can only be the message text.
    EXPECT_TRUE(findInk(hudArea()).found()) << "message line";
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}
