/*
 * Checks what the radial menu paints by drawing it into a real window and reading the pixels back.
 * Each test clears to a plain colour, draws an item or a whole menu, then measures a region: black
 * shows the translucent discs, white shows the dark label text. Expected positions are worked out
 * from the layout fields of the menu and its items, in window pixels counted from the bottom left.
 * The last test compares GL state before and after drawing instead of shapes.
 */
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "general_menu.h"
#include "gl_state.h"
#include "gl_test.h"
#include "menus/radial_menu.h"

namespace {

using RadialMenuDrawTest = GlTest;

// Sums the advance widths of the characters, so blank space beside the outer letters counts too
// and the inked width comes out slightly smaller.
int labelWidth(const std::string& text) {
    return glutBitmapLength(GLUT_BITMAP_TIMES_ROMAN_24, reinterpret_cast<const unsigned char*>(text.c_str()));
}

// Runs of dark pixels along one row: one per stem of "i" or "I".
struct Stems {
    int count = 0;
    // Window x coordinates; both stay 0 when no run is found, and are equal for a single stem.
    float firstCentre = 0, lastCentre = 0;
};

// Scans one column past the region so that a run touching the right edge is still closed; the
// range test comes first, so that extra column is never read. A run over 10 to 12 closes at x = 13
// and gets the centre (10 + 12) / 2 = 11.
Stems stemsAlong(const GlTest::Region& region, int y) {
    Stems stems;
    int start = -1;
    for (int x = region.x; x <= region.x + region.width; ++x) {
        bool inside = x < region.x + region.width && isInk(region.at(x, y));
        if (inside && start < 0) start = x;
        if (!inside && start >= 0) {
            float centre = (start + x - 1) / 2.0f;
            if (stems.count++ == 0) stems.firstCentre = centre;
            stems.lastCentre = centre;
            start = -1;
        }
    }
    return stems;
}

}  // namespace

// 36 slices: the inscribed 36-gon, 18 r^2 sin 10 deg in area (the 18-gon and
// the true circle are 1068 and 359 pixels away at radius 150).
TEST_F(RadialMenuDrawTest, ItemDiscIsAThirtySixGonAtItsDisplacedPosition) {
    RadialMenuItem item("", 1);
    item.x = 100;
    item.y = 50;
    item.radius = 150;
    clearTo(0, 0, 0);
    // The item's own position is added to the origin passed in: (200 + 100, 250 + 50) puts the
    // centre at (300, 300).
    item.draw(200, 250);

    Region region = readRegion(140, 140, 320, 320);
    LitPixels lit = litPixels(region);
    EXPECT_NEAR(lit.count, 70327, 150);
    // Corners straight below, above, left and right of (300, 300).
    EXPECT_EQ(lit.left, 150);
    // A span from 150 to 450 covers pixels 150 to 449, which is why right and top are one less
    // than centre plus radius.
    EXPECT_EQ(lit.right, 449);
    EXPECT_EQ(lit.bottom, 150);
    EXPECT_EQ(lit.top, 449);
    EXPECT_TRUE(pixelNear(region.at(300, 300), 77, 89, 77));  // half of (0.6, 0.7, 0.6) over black
}

TEST_F(RadialMenuDrawTest, MenuDrawsEveryItemAtItsPlace) {
    std::unique_ptr<RadialMenu> menu = generalMenu(512, 384);
    clearTo(0, 0, 0);
    menu->draw();
    Region screen = readRegion(0, 0, windowWidth(), windowHeight());

    // 40 pixels below each item's centre, clear of its label.
    std::vector<std::array<int, 2>> centres = {{512, 384}};
    // Ring positions are relative to the menu's centre. No shift is added here because the ring
    // fits the window when opened at this point.
    for (const RadialMenuItem* item : menu->items)
        centres.push_back({512 + static_cast<int>(item->x), 384 + static_cast<int>(item->y)});
    for (const auto& c : centres) EXPECT_TRUE(pixelNear(screen.at(c[0], c[1] - 40), 77, 89, 77)) << c[0] << ',' << c[1];

    // Between the two lower items, and beyond the upper one.
    EXPECT_TRUE(pixelNear(screen.at(512, 384 - 230), 0, 0, 0));
    // The upper item ends at 384 + 230 + 150 = 764, so row 766 is just outside it and still inside
    // the window.
    EXPECT_TRUE(pixelNear(screen.at(512, 384 + 230 + 152), 0, 0, 0));
    EXPECT_TRUE(pixelNear(screen.at(512 + 230, 384 + 230), 0, 0, 0));
}

// "H" sits on its baseline, and its bearings are alike on both sides.
TEST_F(RadialMenuDrawTest, LabelIsBlackCentredAndOnTheItemsCentre) {
    RadialMenuItem item("HHH", 1);
    item.x = 100;
    item.y = 200;
    item.radius = 150;
    clearTo(1, 1, 1);
    item.draw(200, 100);
    item.drawLabel(200, 100);
    Ink ink = findInk(readRegion(150, 150, 300, 300));
    ASSERT_TRUE(ink.found());
    EXPECT_LE(ink.darkest, 3);
    EXPECT_EQ(ink.bottom, 300);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 300, 2);
    // The tolerance covers the blank margins of the outer letters, which the advance width
    // includes and the ink does not.
    EXPECT_NEAR(ink.right - ink.left + 1, labelWidth("HHH"), 4);
}

// Ten ring items have radius 82: a label must be narrower than 164 pixels.
// "i" is 6 and "I" 8 pixels wide in the label font, one stem each.
TEST_F(RadialMenuDrawTest, LabelsAreCutFromTheEndUntilNarrowerThanTheDiameter) {
    // Exactly as wide as the diameter, of 21 and 22 characters.
    const std::string exact21 = std::string(19, 'I') + "ii";
    const std::string exact22 = std::string(16, 'I') + std::string(6, 'i');
    // The stem counts below hold only for these font widths, so a different font stops the test
    // here: 19 * 8 + 2 * 6 = 164 and 16 * 8 + 6 * 6 = 164.
    ASSERT_EQ(labelWidth(exact21), 164);
    ASSERT_EQ(labelWidth(exact22), 164);
    ASSERT_EQ(labelWidth(std::string(27, 'i')), 162);
    struct LabelCase {
        std::string label;
        int stems;
    };
    const LabelCase cases[] = {
        {std::string(27, 'i'), 27},        // 162: whole
        {std::string(28, 'i'), 27},        // 168
        {std::string(60, 'i'), 27},        // 360
        {exact21, 20},                     // exactly 164: loses its last "i"
        {exact22, 21},                     // exactly 164
        {"i", 1},                          // 6
        {std::string(20, 'I'), 20},        // 160: whole
        {std::string(21, 'I'), 20},        // 168
        {std::string(27, 'i') + "I", 27},  // 170
        {"I" + std::string(26, 'i'), 26},  // exactly 164
    };
    std::unique_ptr<RadialMenu> menu(new RadialMenu("labels", 512, 384, nullptr));
    // The loop index doubles as the id because an item with a duplicate id would be refused.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(menu->addItem(new RadialMenuItem(cases[i].label, i)));
    ASSERT_EQ(menu->items[0]->radius, 82);
    clearTo(1, 1, 1);
    menu->draw();

    for (int i = 0; i < 10; ++i) {
        const RadialMenuItem& item = *menu->items[i];
        int cx = static_cast<int>(menu->centerX + menu->offsetX + item.x);
        int cy = static_cast<int>(menu->centerY + menu->offsetY + item.y);
        // Wide enough for any label under 164 pixels centred on cx, and starting 6 rows below the
        // baseline so that ink hanging too low would be noticed.
        Region region = readRegion(cx - 100, cy - 6, 200, 30);
        EXPECT_EQ(findInk(region).bottom, cy) << "item " << i;
        // Four rows above the baseline the row crosses the upright strokes, clear of the serifs at
        // the foot and the dot of the "i", so each letter gives one run.
        Stems stems = stemsAlong(region, cy + 4);
        EXPECT_EQ(stems.count, cases[i].stems) << "item " << i << ": " << cases[i].label;
        EXPECT_NEAR((stems.firstCentre + stems.lastCentre) / 2, cx, 4) << "item " << i;
    }
}

TEST_F(RadialMenuDrawTest, ItemRoutinesRestoreTheStateAndAnEmptyLabelDrawsNothing) {
    // These two items belong to no menu, so they live on the stack. They share position and
    // radius, leaving the label as the difference that matters when their states are compared.
    RadialMenuItem labelled("Exit", 1), unlabelled("", 2);
    for (RadialMenuItem* item : {&labelled, &unlabelled}) {
        item->x = 300;
        item->y = 300;
        item->radius = 80;
    }
    std::unique_ptr<RadialMenu> menu = generalMenu(512, 384);
    struct Routine {
        const char* name;
        std::function<void()> draw;
        bool inks;
    };
    // The order matters: the checks after the loop pick the disc, the label and the empty label as
    // entries 0, 1 and 2.
    const Routine routines[] = {
        {"disc", [&] { labelled.draw(0, 0); }, false},
        {"label", [&] { labelled.drawLabel(0, 0); }, true},
        {"empty label", [&] { unlabelled.drawLabel(0, 0); }, false},
        {"menu", [&] { menu->draw(); }, true},
    };
    std::vector<GlState> after;
    for (const Routine& routine : routines) {
        clearTo(1, 1, 1);
        disturbGlState(false);
        // Read after the disturbance, so stack depths and the projection are compared with the
        // disturbed state, while depth test, lighting and matrix mode must end at fixed values.
        GlState before = readGlState();
        routine.draw();
        after.push_back(readGlState());
        const GlState& state = after.back();
        EXPECT_TRUE(state.depthTest) << routine.name;
        EXPECT_TRUE(state.lighting) << routine.name;
        EXPECT_EQ(state.matrixMode, GL_MODELVIEW) << routine.name;
        EXPECT_EQ(state.projectionDepth, before.projectionDepth) << routine.name;
        EXPECT_EQ(state.modelViewDepth, before.modelViewDepth) << routine.name;
        EXPECT_EQ(state.projection, before.projection) << routine.name;
        EXPECT_EQ(findInk(readRegion(0, 0, windowWidth(), windowHeight())).found(), routine.inks) << routine.name;
    }
    EXPECT_EQ(after[0].lineWidth, 1);
    EXPECT_TRUE(after[2] == after[1]) << "an empty label leaves the state as a normal one";
}
