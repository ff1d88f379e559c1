// Text drawn on the screen through the desktop's fonts: the very pixels the buffer path
// renders, in the current colour, and the GL state given back.
#include "text/window_text.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "gl_state.h"
#include "gl_test.h"

using WindowTextTest = GlTest;

TEST_F(WindowTextTest, DrawsTheLinesPixelsAtItsBaselineInTheCurrentColour) {
    const TextStyle style{FontFamily::Sans, 17};
    // The bytes CD B8 encode U+0378, which the layout tests expect no font to have. The z ends the
    // second escape; a hex digit there would be read as part of it.
    const char* lines[] = {u8"File: Привет Ωμέγα.png", u8"File: 日本の海 2023.jpg", "File: a\xcd\xb8z"};
    for (const char* text : lines) {
        clearTo(1, 1, 1);
        glColor3f(0, 0, 0);
        drawWindowText(40, 100, text, style);
        const TextBitmap bitmap = renderTextBitmap(text, style);
        // GL's y runs upward while bitmap rows run down. With a baseline of 16, top is 115 and row
        // 15, the last above the baseline, falls on y 100.
        const int left = 40 - bitmap.penX, top = 100 + bitmap.baseline - 1;
        // Two more columns are read on each side. Coverage outside the bitmap is taken as 0, so
        // ink spilled there counts as wrong.
        const Region region = readRegion(left - 2, 100 - 20, bitmap.width + 4, 60);
        int wrong = 0, ink = 0;
        for (int y = region.y; y < region.y + region.height; ++y)
            for (int x = region.x; x < region.x + region.width; ++x) {
                const int row = top - y, column = x - left;
                const bool inside = row >= 0 && row < bitmap.height && column >= 0 && column < bitmap.width;
                const int coverage = inside ? bitmap.coverage[row * bitmap.width + column] : 0;
                // Black over white leaves 255 minus the coverage: 200 gives 55. Two levels are
                // allowed for rounding.
                wrong += std::abs(region.at(x, y).r - (255 - coverage)) > 2;
                ink += coverage > 127;
            }
        EXPECT_EQ(wrong, 0) << text;
        EXPECT_GT(ink, 100) << text;
    }
}

TEST_F(WindowTextTest, GivesBackTheStateItChanges) {
    for (bool depthTest : {true, false}) {
        clearTo(0, 0, 0);
        disturbGlState(depthTest);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        GLuint bound = 0;
        glGenTextures(1, &bound);
        // The test's own texture, GL_REPLACE, blending off and texturing on are all set before the
        // state is read, so settings left behind by the draw would show.
        glBindTexture(GL_TEXTURE_2D, bound);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        const GlState before = readGlState();
        drawWindowText(10, 10, u8"Ωμέγα and a name never drawn before", TextStyle{});
        EXPECT_TRUE(readGlState() == before) << "depth test " << depthTest;
        GLint binding = 0, mode = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
        EXPECT_EQ(GLuint(binding), bound);
        EXPECT_EQ(mode, GL_REPLACE);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        glDisable(GL_TEXTURE_2D);
        glDeleteTextures(1, &bound);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(WindowTextTest, OnlyTheLinesDrawnLatelyKeepTheirTextures) {
    // The 200 strings all differ, so a texture kept for each would break the limit of 32.
    for (int i = 0; i < 200; ++i) drawWindowText(10, 10, "line " + std::to_string(i), TextStyle{});
    EXPECT_LE(heldTextTextures(), 32);
    EXPECT_GT(heldTextTextures(), 0);
}
