#include "scene/world_object.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <algorithm>
#include <cmath>

#include "assets/fill_in.h"
#include "assets/texture_registry.h"
#include "camera/angles.h"
#include "window/window_size.h"

namespace {

const float kSnapDistance = 0.2f;  // a glide ends within this distance

// A document's corners from its centre, per unit of scale: the square's, which
// any shape whose longer side is 1 lies within.
const float kHalfDiagonal = 0.70710678f;
const float kAwaitingShade = 0.55f;  // of the document's colours, while its overview is on its way

}  // namespace

WorldObject::~WorldObject() {
    if (awaitingOverview) theFillIn().forget(this);
    if (ownsTexture) releaseSharedTexture(texture);
    if (modelList != 0) glDeleteLists(modelList, 1);
}

void WorldObject::initCommon(float atX, float atY, float atZ, Camera* viewer) {
    scale = 3.0f;
    x = atX;
    y = atY;
    z = atZ;
    rotX = rotY = rotZ = 0;
    baseColor[0] = baseColor[1] = baseColor[2] = 0.7f;
    baseColor[3] = 1.0f;
    camera = viewer;
    dragPending = false;
    dragX = dragY = 0;
    tintColor[0] = tintColor[1] = tintColor[2] = 0.7f;
    grabX = grabY = 0;
    anchorPending = false;
    dragRelative = false;
    anchorX = anchorZ = 0;
    startX = x;
    startZ = z;
    facesCamera = false;
    animating = false;
    targetX = x;
    targetY = y;
    targetZ = z;
    ownsTexture = false;
    shapeWidth = shapeHeight = 1.0f;
}

void WorldObject::initDocument(float atX, float atY, float atZ, Camera* viewer, GLuint image, bool ownsImage) {
    texture = image;
    initCommon(atX, atY, atZ, viewer);
    kind = ObjectKind::Document;
    facesCamera = true;
    ownsTexture = ownsImage;
    if (const SharedTexture* shared = theTextureRegistry().find(image))
        fitShapeTo(shared->imageWidth, shared->imageHeight);
}

void WorldObject::fitShapeTo(int imageWidth, int imageHeight) {
    shapeWidth = shapeHeight = 1.0f;
    if (imageWidth <= 0 || imageHeight <= 0) return;
    if (imageWidth > imageHeight)
        shapeHeight = static_cast<float>(double(imageHeight) / imageWidth);
    else
        shapeWidth = static_cast<float>(double(imageWidth) / imageHeight);
}

// Documents are drawn from the shared square's arrays: only the model has a list.
void WorldObject::initModel(float atX, float atY, float atZ, Camera* viewer) {
    readModelFile();
    texture = 0;
    initCommon(atX, atY, atZ, viewer);
    modelList = glGenLists(1);
    kind = ObjectKind::Model;
    buildModelList();
}

float WorldObject::facingAngle() const {
    float dx = x - camera->x;
    float dz = z - camera->z;
    // Straight in line: the -180 turn for a negative dx must not apply here,
    // or a camera a hair to the +x side would see the document's back.
    if (std::fabs(dx) <= 0.000001f) return dz >= 0 ? 0.0f : 180.0f;
    float phi = degrees(std::atan(dz / dx));
    if (dx < 0) phi -= 180;
    return 90 - phi;
}

void WorldObject::runPointerUpdates() {
    if (anchorPending) computeGrabAnchor();
    if (dragPending) applyDrag();
}

void WorldObject::draw() {
    DrawPass pass = DrawPass::begin();
    drawInPass(pass);
    pass.end();
}

void WorldObject::drawInPass(DrawPass& pass) {
    runPointerUpdates();
    if (animating) stepTowardTarget();
    drawBody(pass);
}

void WorldObject::drawForPicking(DrawPass& pass) {
    if (animating) stepTowardTarget();
    drawBody(pass);
}

// The model's extent is whatever its list holds, so it is always drawn.
bool WorldObject::mayShow(const ViewVolume& volume) const {
    return kind == ObjectKind::Model || volume.mayShow(x, y, z, kHalfDiagonal * scale);
}

bool WorldObject::shadowMayShow(const ViewVolume& volume) const { return volume.mayShow(x, 0.1f, z, scale); }

void WorldObject::drawBody(DrawPass& pass) const {
    bool shows = mayShow(pass.volume);
    bool waits = shows && kind == ObjectKind::Document && pass.grouping;
    if (!shows || waits) {
        // What a drawn document leaves as the current normal, for a model
        // without normals of its own drawn after it.
        glNormal3f(0, 0, 1);
        if (waits) pass.waiting.push_back(this);
        return;
    }
    if (kind == ObjectKind::Document) {
        pass.drawDocument(*this);
        return;
    }
    pass.prepareFor(kind, 0);
    placeAndColour();
    // Back faces are drawn as outlines, so their width matters.
    glLineWidth(4);
    glCallList(modelList);
    glLineWidth(1);
    glPopMatrix();
}

void WorldObject::placeAndColour() const {
    glPushMatrix();
    glTranslatef(x, y, z);
    glScalef(scale, scale, scale);
    glRotatef(facesCamera ? facingAngle() : rotY, 0, 1, 0);
    // In the document's own plane, after the turn; a square is left as it was.
    if (shapeWidth != 1.0f || shapeHeight != 1.0f) glScalef(shapeWidth, shapeHeight, 1);
    // Not yet loaded: the colours darkened to a mid grey, which reads as
    // waiting on the light sky and on the ground alike.
    const float shade = awaitingOverview ? kAwaitingShade : 1.0f;
    glColor3f(shade * (baseColor[0] + tintColor[0]) / 2, shade * (baseColor[1] + tintColor[1]) / 2,
              shade * (baseColor[2] + tintColor[2]) / 2);
}

// A point straight ahead at the plane's height gives the depth at which the
// pointer's position is unprojected: close to the plane point under it.
bool WorldObject::pointerGroundPoint(int sx, int sy, double& groundX, double& groundZ) const {
    int height = drawnFrameSize().height;
    if (height <= 0) return false;
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    float cy = camera->y;
    float rayPitch = camera->pitch + camera->fieldOfView * (sy - height / 2) / height;
    // The ray must head for the object's own plane, not the ground's: from
    // below an object it has to climb, from above it to descend.
    if ((cy >= y && rayPitch >= 0) || (cy <= y && rayPitch <= 0)) return false;

    float distance = static_cast<float>((y - cy) / std::tan(radians(rayPitch)));
    // Toward the horizon the plane point runs off without bound: no farther
    // than the far plane, beyond which nothing is drawn.
    double farPlane = projection[10] + 1 != 0 ? projection[14] / (projection[10] + 1) : 0;
    if (farPlane > 0 && distance > farPlane) distance = static_cast<float>(farPlane);
    float heading = radians(camera->yaw);
    float px = camera->x + distance * cosf32(heading);
    float pz = camera->z + distance * sinf32(heading);

    GLdouble winX, winY, winDepth;
    if (gluProject(px, y, pz, modelView, projection, viewport, &winX, &winY, &winDepth) != GL_TRUE) return false;
    GLdouble worldX, worldY, worldZ;
    if (gluUnProject(sx, sy, winDepth, modelView, projection, viewport, &worldX, &worldY, &worldZ) != GL_TRUE)
        return false;
    groundX = worldX;
    groundZ = worldZ;
    return true;
}

void WorldObject::computeGrabAnchor() {
    if (animating) return;
    double groundX, groundZ;
    if (!pointerGroundPoint(grabX, grabY, groundX, groundZ)) return;
    anchorX = groundX;
    anchorZ = groundZ;
    anchorPending = false;
}

// The height never changes in a drag.
void WorldObject::applyDrag() {
    double groundX, groundZ;
    if (!pointerGroundPoint(dragX, dragY, groundX, groundZ)) return;
    dragPending = false;
    if (dragRelative) {
        groundX += startX - anchorX;
        groundZ += startZ - anchorZ;
    }
    x = static_cast<float>(std::clamp<double>(groundX, -kWorldExtent, kWorldExtent));
    z = static_cast<float>(std::clamp<double>(groundZ, -kWorldExtent, kWorldExtent));
}

void WorldObject::stepTowardTarget() {
    float dx = x - targetX;
    float dy = y - targetY;
    float dz = z - targetZ;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= kSnapDistance) {
        x = targetX;
        y = targetY;
        z = targetZ;
        animating = false;
        return;
    }
    x += (targetX - x) / 10;
    y += (targetY - y) / 10;
    z += (targetZ - z) / 10;
}

void WorldObject::setTint(float red, float green, float blue) {
    tintColor[0] = red;
    tintColor[1] = green;
    tintColor[2] = blue;
}

void WorldObject::restoreTint() { setTint(baseColor[0], baseColor[1], baseColor[2]); }

void WorldObject::setBaseColor(float red, float green, float blue) {
    baseColor[0] = red;
    baseColor[1] = green;
    baseColor[2] = blue;
    restoreTint();
}
