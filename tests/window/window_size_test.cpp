// The window's size as the parts of a frame see it: the one the frame began
// with, while the window itself is resized under it, and the size now outside.
#include "window/window_size.h"

#include <GL/freeglut.h>

#include "gl_test.h"
#include "window/window_pixels.h"

// Beside the record, where the test macros look for them.
static bool operator==(WindowSize a, WindowSize b) { return a.width == b.width && a.height == b.height; }

static std::ostream& operator<<(std::ostream& out, WindowSize size) {
    return out << size.width << "x" << size.height;
}

namespace {

// GLUT reports a new size once the window system has carried out the request.
bool waitForSize(WindowSize wanted) {
    for (int i = 0; i < 2000; ++i) {
        glutMainLoopEvent();
        if (windowSizeNow() == wanted) return true;
    }
    return false;
}

// The x scale of the 2D set-up's projection: 2 / the width it was made for.
double windowPixelsScaleX() {
    beginWindowPixels();
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    endWindowPixels();
    return projection[0];
}

void ignoreDisplay() {}
void ignoreReshape(int, int) {}

// The window's events are handled here, with no application behind them.
struct WindowSizeTest : GlTest {
    void SetUp() override {
        GlTest::SetUp();
        glutDisplayFunc(ignoreDisplay);
        glutReshapeFunc(ignoreReshape);
        glutIdleFunc(nullptr);
    }
    void TearDown() override {
        glutFullScreen();
        waitForSize(screenSize());
    }
};

}  // namespace

TEST_F(WindowSizeTest, AFrameKeepsTheSizeItBeganWithWhileTheWindowIsResized) {
    WindowSize full = windowSizeNow();
    ASSERT_EQ(drawnFrameSize(), full) << "outside a frame the size is the size now";
    WindowSize half{full.width / 2, full.height / 2};
    {
        FrameSizeReading frame;
        glutReshapeWindow(half.width, half.height);
        ASSERT_TRUE(waitForSize(half)) << "the window is still " << windowSizeNow();

        EXPECT_EQ(drawnFrameSize(), full);
        EXPECT_DOUBLE_EQ(windowPixelsScaleX(), 2.0 / full.width) << "the 2D set-up left the frame's size";
        {
            FrameSizeReading presentedWithin;  // as the loading pass presents frames of its own
            EXPECT_EQ(drawnFrameSize(), half);
            EXPECT_DOUBLE_EQ(windowPixelsScaleX(), 2.0 / half.width);
        }
        EXPECT_EQ(drawnFrameSize(), full) << "closing the inner reading lost the outer one";
    }
    EXPECT_EQ(drawnFrameSize(), half) << "after the frame the size is the size now";
    EXPECT_EQ(windowSizeNow(), half);
}
