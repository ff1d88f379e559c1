// Runs on a screen 1000 pixels wide: the bar's geometry follows the screen's width.
#include "assets/loading_pass.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <string>

#include "text/screen_text.h"
#include "gl_test.h"
#include "swap_recorder.h"

namespace {

// Catches the progress screen's frame at the moment of the swap, so the tests can look at it after
// drawProgressScreen has returned.
struct ProgressScreenTest : GlTest {
    // The whole frame as it was about to be shown.
    Region frame{0, 0, 0, 0, {}};

    void drawAtHalfway() {
        SwapRecorder recorder;
        // The back buffer's contents are undefined after a swap, so the copy is made just before
        // it.
        recorder.beforeSwap = [this] { frame = readRegion(0, 0, windowWidth(), windowHeight()); };
        drawProgressScreen(kLoadingCaption, 0.5f);
        // Exactly one swap means that the stored frame is the one frame presented and not the last
        // of several.
        ASSERT_EQ(recorder.swaps, 1);
    }

    // Pixels of the band y0..y1 that pass the test, as one string of marks.
    template <typename Test>
    static std::string marks(const Region& region, int y0, int y1, Test passes) {
        // Both ends of the band are included and rows follow one another from y0 up, so equal
        // strings mean equal pixels at equal places.
        std::string result;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < region.width; ++x) result += passes(region.at(x, y)) ? '#' : '.';
        return result;
    }
    // Half green is about 128 and passes; white text fails on its red and blue. The two tests can
    // thus separate overlapping text and bar.
    static bool green(const Pixel& p) { return p.g > 100 && p.r < 30 && p.b < 30; }
    static bool white(const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
};

TEST_F(ProgressScreenTest, BarAtHalfwayFillsToTheMiddleOfTheScreen) {
    // The probe coordinates below hold only for this width.
    ASSERT_EQ(glutGet(GLUT_SCREEN_WIDTH), 1000);
    drawAtHalfway();
    enum Colour { Black, Green };
    struct Probe {
        int x, y;
        Colour colour;
        const char* where;
    };
    // Probes come in pairs on either side of an edge, so a shift by one pixel fails. The frame is
    // two pixels thick: 900 and 901 on the right, 50 and 51 at the bottom, 98 and 99 at the top.
    // The empty half runs from 500 to 899, 400 columns.
    const Probe probes[] = {
        {97, 75, Black, "left of the frame"},
        {98, 75, Green, "frame's left edge"},
        {499, 75, Green, "last filled column"},
        {500, 75, Black, "first column of the remainder"},
        {899, 75, Black, "last column of the remainder"},
        {900, 75, Green, "frame's right border"},
        {901, 75, Green, "frame's right edge"},
        {902, 75, Black, "right of the frame"},
        {300, 49, Black, "below the frame"},
        {300, 50, Green, "frame's bottom edge"},
        {300, 99, Green, "frame's top edge"},
        {300, 100, Black, "above the frame"},
        {700, 51, Green, "frame's bottom border"},
        {700, 52, Black, "remainder's bottom edge"},
        {700, 97, Black, "remainder's top edge"},
        {700, 98, Green, "frame's top border"},
    };
    for (const Probe& p : probes) {
        Pixel pixel = frame.at(p.x, p.y);
        if (p.colour == Green)
            EXPECT_TRUE(pixelNear(pixel, 0, 128, 0)) << p.where << " at " << p.x << ", " << p.y;
        else
            EXPECT_TRUE(pixelNear(pixel, 0, 0, 0)) << p.where << " at " << p.x << ", " << p.y;
    }
}

// The caption, centred 150 pixels up in green, and the percentage in white
// from the middle of the screen, each compared with the text drawn alone.
TEST_F(ProgressScreenTest, CaptionAndPercentageStandWhereTheyBelong) {
    drawAtHalfway();
    const std::string caption = kLoadingCaption;
    int screenWidth = glutGet(GLUT_SCREEN_WIDTH);
    int captionWidth =
        glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>(caption.c_str()));
    struct TextCase {
        std::string text;
        float x, y;
        float r, g, b;
        bool (*passes)(const Pixel&);
    };
    // Both halves are integer divisions: on a screen of 1000 a caption 151 pixels wide would start
    // at 500 - 75 = 425.
    const TextCase cases[] = {
        {caption, static_cast<float>(screenWidth / 2 - captionWidth / 2), 150, 0, 0.5f, 0, green},
        {"50 %", static_cast<float>(screenWidth / 2), 70, 1, 1, 1, white},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The band leaves 6 pixels below the baseline for descenders and 20 above it: 144 to 170
        // for the caption, 64 to 90 for the percentage.
        int y0 = static_cast<int>(c.y) - 6;
        int y1 = static_cast<int>(c.y) + 20;
        std::string shown = marks(frame, y0, y1, c.passes);
        clearTo(0, 0, 0);
        glColor4f(c.r, c.g, c.b, 1);
        drawScreenText(c.x, c.y, c.text);
        Region alone = readRegion(0, 0, windowWidth(), windowHeight());
        std::string expected = marks(alone, y0, y1, c.passes);
        // Without a mark in the reference, two blank bands would pass as equal.
        EXPECT_NE(expected.find('#'), std::string::npos);
        EXPECT_EQ(shown, expected);
    }
}

}  // namespace
