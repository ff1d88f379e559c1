// The expected layouts that the end-to-end tests compare the screen with, checked against the
// worked examples of the menus and the collection layouts: a slip here would make those tests
// look for the program's output in the wrong place, or accept the program's own slip.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "expected_collections.h"
#include "expected_menus.h"

namespace {

struct Pixel2 {
    int x, y;
};

std::vector<Pixel2> centres(const std::vector<expected::ScreenDisc>& discs) {
    std::vector<Pixel2> result;
    for (const expected::ScreenDisc& d : discs) result.push_back({d.x, d.y});
    return result;
}

void expectPixels(const std::vector<Pixel2>& actual, const std::vector<Pixel2>& wanted, const std::string& what) {
    ASSERT_EQ(actual.size(), wanted.size()) << what;
    for (size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(actual[i].x, wanted[i].x) << what << ", item " << i;
        EXPECT_EQ(actual[i].y, wanted[i].y) << what << ", item " << i;
    }
}

void expectPlaces(const std::vector<expected::Place>& actual, const std::vector<expected::Place>& wanted,
                  float tolerance, const std::string& what) {
    ASSERT_EQ(actual.size(), wanted.size()) << what;
    for (size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_NEAR(actual[i].x, wanted[i].x, tolerance) << what << ", child " << i;
        EXPECT_NEAR(actual[i].y, wanted[i].y, tolerance) << what << ", child " << i;
        EXPECT_NEAR(actual[i].z, wanted[i].z, tolerance) << what << ", child " << i;
    }
}

}  // namespace

// Screen rows count down from the top, the ring's offsets up from the menu centre.
TEST(ExpectedMenus, RingRunsClockwiseFromTheTopAroundThePress) {
    expected::MenuLayout collection = expected::collectionMenuAt(512, 384, 1024, 768);
    EXPECT_FALSE(collection.hasCentre);
    expectPixels(centres(collection.ring), {{512, 154}, {742, 384}, {512, 614}, {282, 384}}, "collection menu");
    for (const expected::ScreenDisc& d : collection.ring) EXPECT_EQ(d.radius, 150);
    EXPECT_EQ(collection.ring[3].label, "Sort in Spiral");

    // Three items 120 degrees apart, each offset truncated toward zero: the third's angle, summed
    // in floats, has a cosine just short of -0.5, so it sits a row higher than the second.
    expected::MenuLayout general = expected::generalMenuAt(512, 384, 1024, 768);
    ASSERT_TRUE(general.hasCentre);
    EXPECT_EQ(general.centre.label, "Exit");
    EXPECT_EQ(general.centre.radius, 80);
    expectPixels(centres({general.centre}), {{512, 384}}, "Exit");
    expectPixels(centres(general.ring), {{512, 154}, {711, 499}, {313, 498}}, "general menu");
}

// The far edge is tried first: a ring taller than the screen meets its top.
TEST(ExpectedMenus, RingIsShiftedOntoTheScreenWithItsCentreItem) {
    struct FitCase {
        int x, y, width, height;
        Pixel2 centre;  // of the shifted ring
    };
    const FitCase cases[] = {
        {1240, 400, 1280, 1024, {900, 400}},  // 1240 + 230 + 150 is 340 beyond the right edge
        {40, 400, 1280, 1024, {380, 400}},
        {512, 40, 1024, 768, {512, 380}},  // at the top
        {512, 740, 1024, 768, {512, 388}},
        {40, 40, 1024, 768, {380, 380}},
        {512, 100, 1024, 500, {512, 380}},  // too tall: its top meets the screen's
    };
    for (const FitCase& c : cases) {
        std::string where = "pressed at " + std::to_string(c.x) + "," + std::to_string(c.y);
        expected::MenuLayout menu = expected::collectionMenuAt(c.x, c.y, c.width, c.height);
        expectPixels(centres(menu.ring),
                     {{c.centre.x, c.centre.y - 230}, {c.centre.x + 230, c.centre.y}, {c.centre.x, c.centre.y + 230},
                      {c.centre.x - 230, c.centre.y}},
                     where);
    }
    // The general menu's ring reaches 199 to either side; its centre item moves with it.
    expected::MenuLayout general = expected::generalMenuAt(1240, 400, 1280, 1024);
    expectPixels(centres({general.centre, general.ring[0]}), {{1280 - 199 - 150, 400}, {1280 - 199 - 150, 170}},
                 "general menu at the right edge");
}

// The advances of the labels and their halves in 24-point Times Roman, as GLUT measures them.
int timesWidth(const std::string& text) {
    static const std::map<std::string, int> widths = {
        {"Toggle Sky Texturing", 216}, {"Toggle Ground Texturing", 256}, {"Create new Collection", 217},
        {"Arrange by Name", 175},      {"Arrange by Date", 161},         {"Arrange by Size", 155},
        {"Group Selected", 151},       {"Toggle Sky", 111},              {"Toggle Ground", 151},
        {"Texturing", 99},             {"Create new", 111},              {"Collection", 100},
        {"Toggle", 65},                {"Sky Texturing", 146},           {"Ground Texturing", 186},
        {"Create", 64},                {"new Collection", 148},          {"Arrange", 72},
        {"by Name", 98},               {"by Date", 84},                  {"by Size", 78},
        {"Arrange by", 101},           {"Name", 59},                     {"Date", 45},
        {"Size", 39},                  {"Group", 59},                    {"Selected", 87}};
    auto found = widths.find(text);
    return found == widths.end() ? 1000 : found->second;
}

// Seven whole labels on one line need discs of 137 on a ring of 340: 920 rows, too tall for
// 768, so the three widest go onto two lines, widest first, until discs of 97 on a ring of 248
// fit; 1080 rows hold the single lines.
TEST(ExpectedMenus, AWorldOfFilesMenuWrapsItsWidestLabelsOnlyWhereTheScreenNeedsIt) {
    expected::MenuLayout small = expected::generalMenuOfFilesAt(512, 384, 1024, 768, timesWidth);
    ASSERT_EQ(small.ring.size(), 7u);
    for (const expected::ScreenDisc& d : small.ring) EXPECT_EQ(d.radius, 97) << d.label;
    expectPixels(centres({small.centre, small.ring[0]}), {{512, 384}, {512, 384 - 248}}, "on 1024x768");
    EXPECT_EQ(small.ring[1].lines, (std::vector<std::string>{"Toggle Ground", "Texturing"}));
    EXPECT_EQ(small.ring[1].baselines, (std::vector<int>{8, -21}));
    EXPECT_EQ(small.ring[2].lines, (std::vector<std::string>{"Create new", "Collection"}));
    EXPECT_EQ(small.ring[0].lines, (std::vector<std::string>{"Toggle Sky", "Texturing"}));
    EXPECT_EQ(small.ring[3].lines, (std::vector<std::string>{"Arrange by Name"}));
    EXPECT_EQ(small.ring[3].baselines, (std::vector<int>{-6}));
    EXPECT_EQ(small.ring[6].label, "Group Selected");

    expected::MenuLayout large = expected::generalMenuOfFilesAt(960, 540, 1920, 1080, timesWidth);
    for (const expected::ScreenDisc& d : large.ring) {
        EXPECT_EQ(d.radius, 137) << d.label;
        EXPECT_EQ(d.lines, std::vector<std::string>{d.label});
    }
    expectPixels(centres({large.ring[0]}), {{960, 540 - 340}}, "on 1920x1080");

    // At the bottom edge the whole ring is lifted onto the screen.
    expected::MenuLayout low = expected::generalMenuOfFilesAt(512, 767, 1024, 768, timesWidth);
    for (const expected::ScreenDisc& d : low.ring) EXPECT_TRUE(expected::liesOnScreen(d, 1024, 768)) << d.label;
}

TEST(ExpectedMenus, DiscOnScreenOnlyWhenWhollyInside) {
    EXPECT_TRUE(expected::liesOnScreen({150, 150, 150, ""}, 300, 300));
    EXPECT_FALSE(expected::liesOnScreen({149, 150, 150, ""}, 300, 300));
    EXPECT_FALSE(expected::liesOnScreen({150, 151, 150, ""}, 300, 300));
}

TEST(ExpectedCollections, GridFillsColumnsFromTheLeftBottomUpAndSkipsTheParent) {
    expectPlaces(expected::gridPlaces({0, 10, 0}, 1), {{6, 12, 4}}, 0, "one child");
    expectPlaces(expected::gridPlaces({0, 10, 0}, 5), {{-6, 8, 4}, {-6, 12, 4}, {-6, 16, 4}, {-2, 16, 4}, {2, 16, 4}},
                 0, "five children");
    // On the ground the block is lifted so that its lowest row is at 2 + 4.
    expectPlaces(expected::gridPlaces({0, 0, 0}, 3), {{-4, 6, 4}, {-4, 10, 4}, {0, 6, 4}}, 0, "parent on the ground");
    EXPECT_TRUE(expected::gridPlaces({0, 10, 0}, 0).empty());
}

TEST(ExpectedCollections, SpiralStartsAboveTheParentAndTurnsClockwise) {
    expectPlaces(expected::spiralPlaces({10, 20, 30}, 4),
                 {{10, 24.5f, 32}, {14.1085f, 23.1213f, 32}, {15.6686f, 19.1641f, 32}, {14.0739f, 15.2726f, 32}},
                 0.0005f, "four children");
    EXPECT_EQ(expected::spiralPlaces({0, 0, 0}, 20).size(), 20u);
}
