// The 3D pass of every frame: sky box, pending pick, flight step, shadows,
// objects, the ground that follows the camera, and the collection links.
#include <GL/glu.h>

#include "camera/camera.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

const float kLo = 0.001f;  // texture inset that keeps the faces' edges off the wrap
const float kHi = 0.999f;
const float kSkyScale = 5;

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

    for (WorldObject* object : objects) object->drawShadow();

    glLineWidth(3);
    for (WorldObject* object : objects) object->draw();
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
}

void Scene::drawSkyBox() {
    glPushMatrix();
    glLoadIdentity();
    // The sky box writes no depth, so whatever is drawn later covers it.
    glDisable(GL_DEPTH_TEST);
    // The camera's orientation without its position: the box always surrounds the eye.
    Point3 d = camera->viewDirection();
    gluLookAt(0, 0, 0, d.x, d.y, d.z, 0, 1, 0);
    glDisable(GL_LIGHTING);
    glColor4f(0.93f, 0.93f, 0.93f, 1);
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

    float size = groundTileSize;
    float repeats = groundTileSize / groundStep;
    float alpha = groundTextured ? 0.7f : 0.5f;
    for (int i = groundTilesX / 2 - groundTilesX; i <= groundTilesX / 2; ++i) {
        for (int j = groundTilesZ / 2 - groundTilesZ; j <= groundTilesZ / 2; ++j) {
            glPushMatrix();
            glTranslatef(i * groundTileSize, 0, j * groundTileSize);
            if (groundTextured) glBindTexture(GL_TEXTURE_2D, groundTexture);
            glColor4f(0.93f, 0.93f, 0.93f, alpha);
            // Front face up, toward a camera above the ground.
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(0, 0, 0);
            glTexCoord2f(0, repeats);
            glVertex3f(0, 0, size);
            glTexCoord2f(repeats, repeats);
            glVertex3f(size, 0, size);
            glTexCoord2f(repeats, 0);
            glVertex3f(size, 0, 0);
            glEnd();
            glPopMatrix();
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopMatrix();
}
