/*
 * Opens the one window that the GL tests share, resets its state before each test, and reads back
 * what was drawn. The window must be open before a fixture runs, because the reset asks it for its
 * size and issues GL calls. Pixels travel from the back buffer into a Region, which the two
 * scanning functions reduce to a bounding box in window coordinates.
 */
#include "gl_test.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdlib>

#include "app/light_rig.h"
#include "app/world_app.h"

namespace {

// The fixed state as the application sets it, without its callbacks' owners.
void applyApplicationState() {
    // Both objects live only for this call; the tests rely on the state they leave in the GL
    // context.
    WorldApp app;
    app.aspect = static_cast<double>(glutGet(GLUT_WINDOW_WIDTH)) / glutGet(GLUT_WINDOW_HEIGHT);
    app.initGraphics();
    LightRig lights;
    lights.apply();
    glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    // The context outlives each test, so a line width, stipple or bound texture left by an earlier
    // one would otherwise leak into the next.
    glLineWidth(1);
    glDisable(GL_LINE_STIPPLE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void waitForFullScreen() {
    int screenWidth = glutGet(GLUT_SCREEN_WIDTH);
    int screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
    // Returns once the size matches and at least 22 rounds of events have run, even if it matched
    // at once. After 2000 rounds it gives up without an error.
    for (int i = 0; i < 2000; ++i) {
        glutMainLoopEvent();
        if (glutGet(GLUT_WINDOW_WIDTH) == screenWidth && glutGet(GLUT_WINDOW_HEIGHT) == screenHeight && i > 20) return;
    }
}

// GLUT requires a display callback for a window whose events are processed; the tests draw
// directly, so it does nothing.
void ignoreDisplay() {}

}  // namespace

void openTestWindow(int* argc, char** argv) {
    // Must come first: the screen size used for the window below is known only after GLUT has
    // started.
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    glutCreateWindow("Orrelan World tests");
    glutDisplayFunc(ignoreDisplay);
    glutFullScreen();
    waitForFullScreen();
}

void GlTest::SetUp() { applyApplicationState(); }

Pixel GlTest::readPixel(int x, int y) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

GlTest::Region GlTest::readRegion(int x, int y, int width, int height) {
    Region region{x, y, width, height, std::vector<unsigned char>(static_cast<size_t>(width) * height * 4)};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, region.rgba.data());
    return region;
}

Pixel GlTest::Region::at(int px, int py) const {
    // Turns window coordinates into an offset in the block: with x 10, y 20 and width 5, pixel
    // (12, 21) starts at byte (1 * 5 + 2) * 4 = 28. The pixel must lie inside the region, as
    // nothing checks it.
    const unsigned char* p = &rgba[(static_cast<size_t>(py - y) * width + (px - x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

int GlTest::windowWidth() { return glutGet(GLUT_WINDOW_WIDTH); }

int GlTest::windowHeight() { return glutGet(GLUT_WINDOW_HEIGHT); }

void GlTest::clearTo(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

LitPixels litPixels(const GlTest::Region& region) {
    LitPixels lit;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            Pixel p = region.at(x, y);
            // Alpha is left out, so an opaque black pixel still counts as unlit.
            if (p.r + p.g + p.b == 0) continue;
            ++lit.count;
            lit.left = std::min(lit.left, x);
            lit.right = std::max(lit.right, x);
            lit.bottom = std::min(lit.bottom, y);
            lit.top = std::max(lit.top, y);
        }
    return lit;
}

bool isInk(const Pixel& p) { return p.r < 128; }

Ink findInk(const GlTest::Region& region) {
    Ink ink;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            Pixel p = region.at(x, y);
            if (!isInk(p)) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::min(ink.bottom, y);
            ink.top = std::max(ink.top, y);
            // Takes the brightest channel of each ink pixel and keeps the lowest: (20, 60, 10) and
            // (30, 40, 50) give 60 and 50, so 50. A low result thus means that one pixel is dark
            // in all three channels.
            ink.darkest = std::min(ink.darkest, std::max({p.r, p.g, p.b}));
        }
    return ink;
}

::testing::AssertionResult pixelNear(const Pixel& actual, int r, int g, int b, int tolerance) {
    if (std::abs(actual.r - r) <= tolerance && std::abs(actual.g - g) <= tolerance &&
        std::abs(actual.b - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b
                                         << ") is not near (" << r << ", " << g << ", " << b << ")";
}
