// Picking in GL selection mode, served inside the frame before any object is
// drawn: the point or rectangle of the pending request, results queued.
#include <GL/glu.h>
#include <GL/glut.h>

#include <cstdlib>
#include <vector>

#include "scene/scene.h"
#include "scene/world_object.h"
#include "window/window_size.h"

namespace {

const int kRecordSize = 4;  // names (always 1), min depth, max depth, name

struct PickRegion {
    int centreX, centreY, width, height;
};

// Bottom-left window coordinates. GLU ignores a region of zero width or
// height and would pick the whole view, so a straight line counts as one
// pixel wide: it selects what it crosses.
PickRegion pickRegion(const Scene& scene) {
    PickRegion region;
    if (scene.rectanglePick) {
        region.centreX = (scene.pickEndX + scene.pickX) / 2;
        region.centreY = (yFromBottom(scene.pickEndY) + yFromBottom(scene.pickY)) / 2;
        region.width = std::abs(scene.pickEndX - scene.pickX);
        region.height = std::abs(scene.pickEndY - scene.pickY);
    } else {
        region.centreX = scene.pickX;
        region.centreY = yFromBottom(scene.pickY);
        region.width = scene.pickSize;
        region.height = scene.pickSize;
    }
    if (region.width < 1) region.width = 1;
    if (region.height < 1) region.height = 1;
    return region;
}

// Nearest by minimum depth, then by maximum depth, then the first in the buffer.
int nearestRecord(const std::vector<GLuint>& buffer, int hits) {
    int best = 0;
    for (int i = 1; i < hits; ++i) {
        GLuint minDepth = buffer[i * kRecordSize + 1];
        GLuint maxDepth = buffer[i * kRecordSize + 2];
        GLuint bestMin = buffer[best * kRecordSize + 1];
        GLuint bestMax = buffer[best * kRecordSize + 2];
        if (minDepth < bestMin || (minDepth == bestMin && maxDepth < bestMax)) best = i;
    }
    return best;
}

}  // namespace

void Scene::pick() {
    WindowSize window = drawnFrameSize();
    int height = window.height;
    PickRegion region = pickRegion(*this);

    // Every object draws under exactly one name, so each hit record has four
    // entries and one record per object is the most there can be.
    std::vector<GLuint> buffer(kRecordSize * objects.size() + kRecordSize);
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glRenderMode(GL_SELECT);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPickMatrix(region.centreX, region.centreY, region.width, region.height, viewport);
    gluPerspective(45, height > 0 ? static_cast<double>(window.width) / height : 1.0, 1, 100000);

    glMatrixMode(GL_MODELVIEW);
    glInitNames();
    glPushName(0);
    drawObjectsForPicking();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
    int hits = glRenderMode(GL_RENDER);

    if (hits > 0) {
        if (rectanglePick) {
            for (int i = 0; i < hits; ++i) pickResults.push_back(objects[buffer[i * kRecordSize + 3] / 2]);
        } else {
            pickResults.push_back(objects[buffer[nearestRecord(buffer, hits) * kRecordSize + 3] / 2]);
        }
    }
    pickRequested = false;
}

// Objects wholly outside the pick region make no hit record, so they are
// not drawn; their glide still takes its step.
void Scene::drawObjectsForPicking() {
    if (pickQuadList == 0) {
        pickQuadList = glGenLists(1);
        glNewList(pickQuadList, GL_COMPILE);
        emitDocumentQuad();
        glEndList();
    }
    DrawPass pass = DrawPass::beginPicking(pickQuadList);
    for (size_t i = 0; i < objects.size(); ++i) {
        glColor3f(0, 1, 1);
        glLoadName(static_cast<GLuint>(2 * i));
        objects[i]->drawForPicking(pass);
    }
    pass.end();
}
