// GlTest: the fixture for tests that need the real GL context. Every test of
// the process draws in one full-screen GLUT window on the test display, with
// the application's fixed GL state set afresh before each test; the readers
// below say what a drawing left in the back buffer.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

struct Pixel {
    int r, g, b, a;  // 0..255 as read back
};

struct GlTest : ::testing::Test {
    void SetUp() override;

    // The back buffer, origin bottom left; what the next swap would show.
    static Pixel readPixel(int x, int y);
    // A block of the back buffer read at once; at(x, y) in window pixels.
    struct Region {
        int x, y, width, height;
        std::vector<unsigned char> rgba;
        Pixel at(int px, int py) const;
    };
    static Region readRegion(int x, int y, int width, int height);
    static int windowWidth();
    static int windowHeight();
    // Clears to the given colour with identity matrices, as the frame starts.
    static void clearTo(float r, float g, float b);
};

// The pixels of a region that are not black: how many, and the box they fill (window pixels,
// inclusive; left > right when there are none). For shapes drawn over a black clear.
struct LitPixels {
    int count = 0;
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
};
LitPixels litPixels(const GlTest::Region& region);

// The dark pixels (red below 128) of a region drawn over white, such as black text: the box
// they fill (inclusive) and the brightest channel of the darkest one.
struct Ink {
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    int darkest = 255;
    bool found() const { return right >= 0; }
};
bool isInk(const Pixel& p);
Ink findInk(const GlTest::Region& region);

// Matches within a tolerance per channel (0..255).
::testing::AssertionResult pixelNear(const Pixel& actual, int r, int g, int b, int tolerance = 3);

// The one window of the process; called from the test main.
void openTestWindow(int* argc, char** argv);
