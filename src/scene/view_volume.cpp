#include "scene/view_volume.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// The side planes are pushed out by this fraction of the view's half width
// and height: outlines drawn several pixels wide and the rasteriser's guard
// band can put pixels just inside the edge from geometry just outside it.
const float kSideMargin = 0.05f;

}  // namespace

ViewVolume ViewVolume::current() {
    float modelView[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // Rows of projection x model-view; GL stores matrices column by column.
    float row[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[k * 4 + r] * modelView[c * 4 + k];
            row[r][c] = sum;
        }
    const float widened = 1 + kSideMargin;
    // Left, right, bottom, top (widened), near, far.
    const float signs[6] = {1, -1, 1, -1, 1, -1};
    const int axes[6] = {0, 0, 1, 1, 2, 2};
    ViewVolume volume;
    for (int p = 0; p < 6; ++p) {
        float scaleW = axes[p] < 2 ? widened : 1.0f;
        float* plane = volume.planes[p];
        for (int c = 0; c < 4; ++c) plane[c] = scaleW * row[3][c] + signs[p] * row[axes[p]][c];
        float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length > 1e-20f) {
            for (int c = 0; c < 4; ++c) plane[c] /= length;
        } else {
            // A degenerate plane bounds nothing.
            plane[0] = plane[1] = plane[2] = 0;
            plane[3] = 1;
        }
    }
    return volume;
}

bool ViewVolume::mayShow(float x, float y, float z, float radius) const {
    // A little more than the radius, for the rounding of the planes.
    float reach = radius * 1.01f + 0.01f;
    for (const auto& plane : planes)
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < -reach) return false;
    return true;
}
