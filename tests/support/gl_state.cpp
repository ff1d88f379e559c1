/*
 * Takes a snapshot of selected fixed-function state from the current GL context, compares two
 * snapshots, and sets unusual values for a routine under test to meet.
 */
#include "gl_state.h"

bool GlState::operator==(const GlState& other) const {
    // Floats are compared exactly, so a restored value must be identical. For the model-view stack
    // only the depth counts, not the matrix on top.
    return lighting == other.lighting && depthTest == other.depthTest && matrixMode == other.matrixMode &&
           lineWidth == other.lineWidth && projectionDepth == other.projectionDepth &&
           modelViewDepth == other.modelViewDepth && projection == other.projection;
}

GlState readGlState() {
    GlState state{};
    state.lighting = glIsEnabled(GL_LIGHTING);
    state.depthTest = glIsEnabled(GL_DEPTH_TEST);
    glGetIntegerv(GL_MATRIX_MODE, &state.matrixMode);
    glGetFloatv(GL_LINE_WIDTH, &state.lineWidth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &state.projectionDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &state.modelViewDepth);
    glGetFloatv(GL_PROJECTION_MATRIX, state.projection.data());
    return state;
}

void disturbGlState(bool depthTest) {
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLineWidth(3);
    if (depthTest)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}
