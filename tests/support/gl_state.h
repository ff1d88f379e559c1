// GlState: the fixed-function state that the 2D drawing routines switch and must give back, read
// from the real context so that a test can compare it before and after a routine.
#pragma once

#include <GL/gl.h>

#include <array>

struct GlState {
    bool lighting;
    bool depthTest;
    GLint matrixMode;
    GLfloat lineWidth;
    GLint projectionDepth;
    GLint modelViewDepth;
    std::array<GLfloat, 16> projection;
    bool operator==(const GlState& other) const;
};

GlState readGlState();

// Lighting off, the projection current and a wide line: what a routine must undo. Depth testing
// is left as asked, for routines that restore it and those that leave it alone.
void disturbGlState(bool depthTest);
