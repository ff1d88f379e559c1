/*
 * Checks number formatting by its text and screen drawing by its pixels. The drawing tests clear
 * to black, draw in white and read back a strip around the baseline, then compare its rightmost
 * lit column with the widths GLUT reports for the same font.
 */
#include "text/screen_text.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <string>

#include "gl_test.h"

namespace {

// Columns that hold white text in the rows around the baseline y.
int litWidth(int baseline) {
    // Stays -1 when nothing is lit. Otherwise it is a column index, so callers add 1 to compare it
    // with a width.
    int right = -1;
    GlTest::Region region = GlTest::readRegion(0, baseline - 5, GlTest::windowWidth(), 23);
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = 0; x < region.width; ++x)
            if (region.at(x, y).r > 128 && x > right) right = x;
    return right;
}

int bitmapWidth(const std::string& text) {
    return glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>(text.c_str()));
}

}  // namespace

TEST(FormatNumber, WritesDefaultStreamText) {
    struct FormatCase {
        float value;
        const char* text;
    };
    // The default stream keeps six significant digits: 60.24093 loses its last one, and 1234567
    // turns to exponent form.
    const FormatCase cases[] = {{12, "12"}, {60.24093f, "60.2409"}, {0.5f, "0.5"}, {101, "101"}, {0, "0"},
                                {-3.25f, "-3.25"}, {1234567, "1.23457e+06"}};
    for (const FormatCase& c : cases) EXPECT_EQ(formatNumber(c.value), c.text);
}

using ScreenTextTest = GlTest;

TEST_F(ScreenTextTest, LongTextIsCutAfterItsHundredAndThirdCharacter) {
    const std::string longText(200, 'i');
    clearTo(0, 0, 0);
    glColor3f(1, 1, 1);
    drawScreenText(0, 100, longText);
    int drawn = litWidth(100) + 1;
    // The lit pixels of the last glyph end inside its advance: 103 glyphs light more than the
    // advance of 102 and no more than that of 103.
    EXPECT_LE(drawn, bitmapWidth(longText.substr(0, 103)));
    EXPECT_GT(drawn, bitmapWidth(longText.substr(0, 102)));
}

TEST_F(ScreenTextTest, TextEndsAtItsFirstNul) {
    std::string text = "iii";
    // Appended by itself, since a string built from a literal would stop at the zero byte.
    text += '\0';
    text += "iiiiiiiiiiiiiiiiiiii";
    clearTo(0, 0, 0);
    glColor3f(1, 1, 1);
    drawScreenText(0, 100, text);
    EXPECT_LE(litWidth(100) + 1, bitmapWidth("iii"));
}

TEST_F(ScreenTextTest, EmptyTextDrawsNothingAndRestoresTheState) {
    for (const char* text : {"", "Object Count: 3"}) {
        clearTo(0, 0, 0);
        // Starting in the other matrix mode shows that drawScreenText selects modelview itself,
        // even for empty text.
        glMatrixMode(GL_PROJECTION);
        glColor3f(1, 1, 1);
        drawScreenText(20, 20, text);
        GLint mode;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW) << '"' << text << '"';
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << '"' << text << '"';
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << '"' << text << '"';
        bool empty = text[0] == '\0';
        EXPECT_EQ(litWidth(20) < 0, empty) << '"' << text << '"';
    }
}
