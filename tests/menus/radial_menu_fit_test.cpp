// A menu that keeps its labels whole, on the screens the program meets most
// (see CMakeLists.txt: 1024 x 768 and 1920 x 1080): wherever it opens, every
// disc lies on the screen, no two discs overlap, every label is whole inside
// its disc, and the item drawn is the one a click hits.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gl_test.h"
#include "menus/menu_label.h"
#include "menus/radial_menu.h"

namespace {

using FittedMenuTest = GlTest;

// The label font's ink above and below the baseline, as the pixels below confirm.
const int kInkAbove = 17;
const int kInkBelow = 5;

// A world of files' general menu, then the collection menu's two longest.
const char* const kLabels[] = {"Toggle Sky Texturing", "Toggle Ground Texturing", "Create new Collection",
                               "Arrange by Name",      "Arrange by Date",         "Arrange by Size",
                               "Group Selected",       "Add 20 Children",         "Sort in Spiral"};

std::unique_ptr<RadialMenu> fittedMenu(int ringItems, int x, int y) {
    std::unique_ptr<RadialMenu> menu(new RadialMenu("general menu", x, y, new RadialMenuItem("Exit", 100)));
    menu->wholeLabels = true;
    for (int i = 0; i < ringItems; ++i) menu->addItem(new RadialMenuItem(kLabels[i], 200 + i));
    return menu;
}

// Every disc as drawn: centre in window pixels (bottom-left origin), radius, id.
struct Disc {
    float x, y, radius;
    int id;
    const RadialMenuItem* item;
};

std::vector<Disc> discsOf(const RadialMenu& menu) {
    const RadialMenuItem& centre = *menu.centerItem;
    std::vector<Disc> discs = {{centre.x + static_cast<int>(menu.offsetX), centre.y + static_cast<int>(menu.offsetY),
                                centre.radius, centre.id, &centre}};
    const int shiftedX = static_cast<int>(menu.centerX + menu.offsetX);
    const int shiftedY = static_cast<int>(menu.centerY + menu.offsetY);
    for (const RadialMenuItem* item : menu.items)
        discs.push_back({shiftedX + item->x, shiftedY + item->y, item->radius, item->id, item});
    return discs;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
    return text;
}

// The farthest corner of the lines' ink from the disc's centre, as the drawing places them.
double labelReach(const RadialMenuItem& item) {
    double reach = 0;
    for (size_t i = 0; i < item.lines.size(); ++i) {
        const int width = menuLabelWidth(item.lines[i]);
        const int baseline = menuLineBaseline(i, item.lines.size());
        for (int up : {baseline + kInkAbove, baseline - kInkBelow})
            for (int across : {-(width / 2), width - width / 2}) reach = std::fmax(reach, std::hypot(across, up));
    }
    return reach;
}

struct Opening {
    int x, y;  // GLUT window coordinates
};

// The press at the centre, in each corner and at the middle of each edge.
std::vector<Opening> openings() {
    const int w = GlTest::windowWidth(), h = GlTest::windowHeight();
    return {{w / 2, h / 2}, {0, 0},         {w - 1, 0},     {0, h - 1}, {w - 1, h - 1},
            {w / 2, 0},     {w / 2, h - 1}, {0, h / 2},     {w - 1, h / 2}};
}

}  // namespace

TEST_F(FittedMenuTest, EveryDiscOnTheScreenApartAndHoldingItsWholeLabelWhereverItOpens) {
    const int w = windowWidth(), h = windowHeight();
    ASSERT_TRUE((w == 1024 && h == 768) || (w == 1920 && h == 1080)) << w << 'x' << h;
    for (int count = 4; count <= 9; ++count) {
        for (Opening at : openings()) {
            const std::string where = std::to_string(count) + " items at " + std::to_string(at.x) + "," +
                                      std::to_string(at.y) + " on " + std::to_string(w) + "x" + std::to_string(h);
            std::unique_ptr<RadialMenu> menu = fittedMenu(count, at.x, at.y);
            ASSERT_EQ(menu->items.size(), static_cast<size_t>(count)) << where;
            const std::vector<Disc> discs = discsOf(*menu);
            for (size_t i = 0; i < discs.size(); ++i) {
                const Disc& d = discs[i];
                const std::string label = d.item->label;
                EXPECT_TRUE(d.x - d.radius >= 0 && d.x + d.radius <= w && d.y - d.radius >= 0 && d.y + d.radius <= h)
                    << where << ": \"" << label << "\" at " << d.x << "," << d.y << " r" << d.radius;
                for (size_t j = i + 1; j < discs.size(); ++j)
                    EXPECT_GE(std::hypot(d.x - discs[j].x, d.y - discs[j].y), d.radius + discs[j].radius)
                        << where << ": \"" << label << "\" overlaps \"" << discs[j].item->label << "\"";
                // Where it is drawn, it is hit: its centre and a point near its rim.
                EXPECT_EQ(menu->hitTest(static_cast<int>(d.x), h - static_cast<int>(d.y)), d.id) << where << ": " << label;
                EXPECT_EQ(menu->hitTest(static_cast<int>(d.x + 0.9f * d.radius), h - static_cast<int>(d.y)), d.id)
                    << where << ": " << label;
                if (i == 0) continue;  // the centre item keeps its own size and label
                EXPECT_EQ(joined(d.item->lines), label) << where << ": the label is not whole";
                EXPECT_LE(d.item->lines.size(), 2u) << where << ": " << label;
                EXPECT_LE(labelReach(*d.item), d.radius - 4) << where << ": \"" << label << "\" leaves its disc";
            }
        }
    }
}

// Drawn over white: every letter lies inside its disc, clear of the rim, and
// each line is as wide as the font makes it (no letter cut away).
TEST_F(FittedMenuTest, DrawnLabelsLieWholeInsideTheirDiscs) {
    const int w = windowWidth(), h = windowHeight();
    for (int count = 4; count <= 9; ++count) {
        std::unique_ptr<RadialMenu> menu = fittedMenu(count, w - 1, h - 1);
        const std::vector<Disc> discs = discsOf(*menu);
        clearTo(1, 1, 1);
        menu->draw();
        const Region screen = readRegion(0, 0, w, h);
        int stray = 0;
        std::vector<Ink> inks(discs.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!isInk(screen.at(x, y))) continue;
                bool inside = false;
                for (size_t i = 0; i < discs.size() && !inside; ++i) {
                    const Disc& d = discs[i];
                    if (std::hypot(x + 0.5f - d.x, y + 0.5f - d.y) > d.radius - 2) continue;
                    inside = true;
                    Ink& ink = inks[i];
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.bottom = std::min(ink.bottom, y);
                    ink.top = std::max(ink.top, y);
                }
                stray += !inside;
            }
        EXPECT_EQ(stray, 0) << count << " items: ink outside every disc or on a rim";
        for (size_t i = 1; i < discs.size(); ++i) {
            const RadialMenuItem& item = *discs[i].item;
            int widest = 0;
            for (const std::string& line : item.lines) widest = std::max(widest, menuLabelWidth(line));
            ASSERT_TRUE(inks[i].found()) << count << " items: \"" << item.label << "\" drew nothing";
            EXPECT_NEAR(inks[i].right - inks[i].left + 1, widest, 4) << count << " items: " << item.label;
            // A line's ink is 17 rows high, 22 with a descender; the second line is 29 rows lower.
            const int rows = inks[i].top - inks[i].bottom + 1, below = 29 * static_cast<int>(item.lines.size() - 1);
            EXPECT_GE(rows, 17 + below) << count << " items: " << item.label;
            EXPECT_LE(rows, 22 + below) << count << " items: " << item.label;
        }
    }
}
