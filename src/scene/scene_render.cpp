// The 3D pass of every frame: sky box, pending pick, flight step, shadows,
// objects, the ground that follows the camera, and the collection links.
#include <GL/glu.h>

#include "camera/camera.h"
#include "scene/collection.h"
#include "scene/draw_pass.h"
#include "scene/scene.h"
#include "scene/view_volume.h"
#include "scene/world_object.h"

namespace {

const float kLo = 0.001f;  // texture inset that keeps the faces' edges off the wrap
const float kHi = 0.999f;
const float kSkyScale = 5;
const float kSkyGrey = 0.93f;

struct SkyVertex {
    float x, y, z, s, t;
};

struct SkyFace {
    GLuint Scene::*texture;
    SkyVertex corners[4];  // counter-clockwise seen from inside the cube
};

const SkyFace kSkyFaces[] = {
    {&Scene::skyPosY, {{1, 1, -1, kHi, kLo}, {1, 1, 1, kHi, kHi}, {-1, 1, 1, kLo, kHi}, {-1, 1, -1, kLo, kLo}}},
    {&Scene::skyNegY, {{-1, -1, -1, kLo, kHi}, {-1, -1, 1, kLo, kLo}, {1, -1, 1, kHi, kLo}, {1, -1, -1, kHi, kHi}}},
    {&Scene::skyNegX, {{-1, 1, 1, kHi, kLo}, {-1, -1, 1, kHi, kHi}, {-1, -1, -1, kLo, kHi}, {-1, 1, -1, kLo, kLo}}},
    {&Scene::skyPosX, {{1, -1, 1, kLo, kHi}, {1, 1, 1, kLo, kLo}, {1, 1, -1, kHi, kLo}, {1, -1, -1, kHi, kHi}}},
    {&Scene::skyNegZ, {{1, 1, 1, kHi, kLo}, {1, -1, 1, kHi, kHi}, {-1, -1, 1, kLo, kHi}, {-1, 1, 1, kLo, kLo}}},
    {&Scene::skyPosZ, {{1, -1, -1, kLo, kHi}, {1, 1, -1, kLo, kLo}, {-1, 1, -1, kHi, kLo}, {-1, -1, -1, kHi, kHi}}},
};

}  // namespace

void Scene::render() {
    drawSkyBox();
    if (pickRequested) pick();
    if (flightActive) stepFlight();

    drawShadows();

    glLineWidth(3);
    DrawPass pass = DrawPass::beginGrouped();
    for (WorldObject* object : objects) object->drawInPass(pass);
    pass.end();
    glLineWidth(1);

    if (!groundLit) glDisable(GL_LIGHTING);
    drawGround();
    if (!groundLit) glEnable(GL_LIGHTING);

    // Indexed with the count read afresh at every step.
    for (size_t i = 0; i < collections.size(); ++i) {
        Collection* collection = collections[i];
        collection->drawLinks();
        if (collection->pendingRegistration) {
            collection->pendingRegistration = false;
            addObjects(collection->children);
        }
    }
    // With the view's matrices still current.
    labels.measure(objects);
}

// Every shadow is drawn without depth and unlit, so the state is set once for
// all of them; shadows wholly out of view are left out.
void Scene::drawShadows() {
    ViewVolume volume = ViewVolume::current();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    shadows.begin();
    for (const WorldObject* object : objects)
        if (object->shadowMayShow(volume)) shadows.draw(*object);
    shadows.end();
    // Each shadow leaves the line width at 1 for everything after it.
    if (!objects.empty()) glLineWidth(1);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

// The untextured sky covers the whole view in one flat colour, opaque and
// without depth: a clear to that colour leaves the same bytes as its six
// faces, for much less of the rasteriser's time.
void Scene::clearBehindSky(GLbitfield buffers) {
    skyCleared = !skyTextured;
    if (skyCleared)
        glClearColor(kSkyGrey, kSkyGrey, kSkyGrey, 1);
    else
        glClearColor(0, 0, 0, 1);
    glClear(buffers | GL_COLOR_BUFFER_BIT);
}

void Scene::drawSkyBox() {
    if (skyCleared && !skyTextured) {
        skyCleared = false;
        glColor4f(kSkyGrey, kSkyGrey, kSkyGrey, 1);  // the colour the faces leave current
        return;
    }
    skyCleared = false;
    glPushMatrix();
    glLoadIdentity();
    // The sky box writes no depth, so whatever is drawn later covers it.
    glDisable(GL_DEPTH_TEST);
    // The camera's orientation without its position: the box always surrounds the eye.
    Point3 d = camera->viewDirection();
    gluLookAt(0, 0, 0, d.x, d.y, d.z, 0, 1, 0);
    glDisable(GL_LIGHTING);
    glColor4f(kSkyGrey, kSkyGrey, kSkyGrey, 1);
    glScalef(kSkyScale, kSkyScale, kSkyScale);

    for (const SkyFace& face : kSkyFaces) {
        if (skyTextured) glBindTexture(GL_TEXTURE_2D, this->*face.texture);
        glBegin(GL_QUADS);
        for (const SkyVertex& v : face.corners) {
            glTexCoord2f(v.s, v.t);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

void Scene::drawGround() {
    // Whole texture periods, at most one step per axis per frame, so the
    // pattern stays fixed in the world while the ground follows the camera.
    float cx = camera->x;
    float cz = camera->z;
    if (cx >= groundOffsetX + groundStep) groundOffsetX += groundStep;
    if (cz >= groundOffsetZ + groundStep) groundOffsetZ += groundStep;
    if (cx <= groundOffsetX - groundStep) groundOffsetX -= groundStep;
    if (cz <= groundOffsetZ - groundStep) groundOffsetZ -= groundStep;

    glPushMatrix();
    glTranslatef(groundOffsetX, 0, groundOffsetZ);
    glColor4f(0.93f, 0.93f, 0.93f, 1);
    glNormal3f(0, 1, 0);

    float repeats = groundTileSize / groundStep;
    float alpha = groundTextured ? 0.7f : 0.5f;
    if (groundTextured) glBindTexture(GL_TEXTURE_2D, groundTexture);
    glColor4f(0.93f, 0.93f, 0.93f, alpha);
    // Corners are given in the ground's own frame, so two tiles that meet
    // share exactly the same edge: the rasteriser then covers every pixel
    // along it once, with no translucent seam drawn twice and no crack.
    int firstI = groundTilesX / 2 - groundTilesX, lastI = groundTilesX / 2;
    int firstJ = groundTilesZ / 2 - groundTilesZ, lastJ = groundTilesZ / 2;
    for (int i = firstI; i <= lastI; ++i) {
        float x0 = i * groundTileSize, x1 = (i + 1) * groundTileSize;
        for (int j = firstJ; j <= lastJ; ++j) {
            float z0 = j * groundTileSize, z1 = (j + 1) * groundTileSize;
            // Front face up, toward a camera above the ground.
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(x0, 0, z0);
            glTexCoord2f(0, repeats);
            glVertex3f(x0, 0, z1);
            glTexCoord2f(repeats, repeats);
            glVertex3f(x1, 0, z1);
            glTexCoord2f(repeats, 0);
            glVertex3f(x1, 0, z0);
            glEnd();
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
}
