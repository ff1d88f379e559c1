/*
 * Answers size queries from GLUT, or from one stored reading while a FrameSizeReading is open, so
 * that the answers within a frame agree.
 */
#include "window/window_size.h"

#include <GL/glut.h>

namespace {

// The open frame's reading; see src/app/callbacks.h for why it is process-wide.
bool readingOpen = false;
WindowSize frameSize = {0, 0};

}  // namespace

WindowSize windowSizeNow() { return {glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT)}; }

WindowSize drawnFrameSize() { return readingOpen ? frameSize : windowSizeNow(); }

int yFromBottom(int y) { return drawnFrameSize().height - y; }

float yFromBottom(float y) { return static_cast<float>(drawnFrameSize().height) - y; }

WindowSize screenSize() { return {glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT)}; }

// The initialisers save the outer reading before the body overwrites it; nested readings must end
// in reverse order for each to restore the right one.
FrameSizeReading::FrameSizeReading() : coveredOpen(readingOpen), covered(frameSize) {
    frameSize = windowSizeNow();
    readingOpen = true;
}

FrameSizeReading::~FrameSizeReading() {
    readingOpen = coveredOpen;
    frameSize = covered;
}
