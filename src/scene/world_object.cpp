#include "scene/world_object.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <cmath>

#include "camera/angles.h"
#include "window/window_size.h"

namespace {

const float kSnapDistance = 0.2f;  // a glide ends within this distance

const float kHalfDiagonal = 0.70710678f;  // a document's corners from its centre, per unit of scale

}  // namespace

void emitShadowQuarter() {
    glBegin(GL_TRIANGLES);
    glColor4f(0, 0, 0, 0.5f);
    glVertex3f(0, 0, 0);
    glColor4f(0, 0, 0, 0);
    float s = sinf32(radians(45));
    float c = cosf32(radians(45));
    glVertex3f(2 * s * c, 0, 2 * s * s - 1);
    glVertex3f(0, 0, -1);
    glEnd();
}

void emitDocumentQuad() {
    // Seen from the camera, t = 0 runs along the top edge and s = 0 along
    // the left: the image's first row is on top and it is not mirrored.
    glBegin(GL_QUADS);
    glTexCoord2f(1, 1);
    glVertex3f(-0.5f, -0.5f, 0);
    glTexCoord2f(1, 0);
    glVertex3f(-0.5f, 0.5f, 0);
    glTexCoord2f(0, 0);
    glVertex3f(0.5f, 0.5f, 0);
    glTexCoord2f(0, 1);
    glVertex3f(0.5f, -0.5f, 0);
    glEnd();
}

// The four quarters turned by 0, -90, -180 and -270 degrees, each in its
// own pushed matrix, exactly as four separate calls would draw them.
void compileShadow(GLuint list) {
    glNewList(list, GL_COMPILE);
    for (float angle = 0; angle < 360; angle += 90) {
        glPushMatrix();
        glRotatef(-angle, 0, 1, 0);
        emitShadowQuarter();
        glPopMatrix();
    }
    glEndList();
}

WorldObject::~WorldObject() {
    if (ownsTexture) glDeleteTextures(1, &texture);
    if (modelList != 0) glDeleteLists(modelList, 1);
    if (shadowList != 0) glDeleteLists(shadowList, 1);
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
    modelList = glGenLists(1);
    shadowList = glGenLists(1);
    compileShadow(shadowList);
}

void WorldObject::initDocument(float atX, float atY, float atZ, Camera* viewer, GLuint image, bool ownsImage) {
    texture = image;
    initCommon(atX, atY, atZ, viewer);
    kind = ObjectKind::Document;
    facesCamera = true;
    ownsTexture = ownsImage;
    compileDocumentList();
}

// Immediate-mode drawing in selection mode keeps memory in the driver at
// every pick (and one driver fails in it), so the quad lives in a list. The
// list binds the image; lighting is left to the pass.
void WorldObject::compileDocumentList() const {
    glNewList(modelList, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, texture);
    glNormal3f(0, 0, 1);
    emitDocumentQuad();
    glEndList();
}

DrawPass DrawPass::begin() {
    DrawPass pass;
    pass.volume = ViewVolume::current();
    return pass;
}

DrawPass DrawPass::beginPicking() {
    DrawPass pass = begin();
    pass.unlit = true;
    glDisable(GL_LIGHTING);
    pass.lit = false;
    return pass;
}

void DrawPass::prepareFor(ObjectKind kind) {
    bool wantLit = kind == ObjectKind::Model && !unlit;
    if (wantLit != lit) {
        if (wantLit)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        lit = wantLit;
    }
    // No texture is bound for the model.
    if (kind == ObjectKind::Model && textureBound) {
        glBindTexture(GL_TEXTURE_2D, 0);
        textureBound = false;
    }
}

void DrawPass::end() {
    if (!lit) glEnable(GL_LIGHTING);
    if (textureBound) glBindTexture(GL_TEXTURE_2D, 0);
    lit = true;
    unlit = false;
    textureBound = false;
}

void WorldObject::initModel(float atX, float atY, float atZ, Camera* viewer) {
    readModelFile();
    texture = 0;
    initCommon(atX, atY, atZ, viewer);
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
    if (!mayShow(pass.volume)) {
        // What a drawn document leaves as the current normal, for a model
        // without normals of its own drawn after it.
        glNormal3f(0, 0, 1);
        return;
    }
    glPushMatrix();
    glTranslatef(x, y, z);
    glScalef(scale, scale, scale);
    glRotatef(facesCamera ? facingAngle() : rotY, 0, 1, 0);
    glColor3f((baseColor[0] + tintColor[0]) / 2, (baseColor[1] + tintColor[1]) / 2,
              (baseColor[2] + tintColor[2]) / 2);
    pass.prepareFor(kind);
    if (kind == ObjectKind::Model) {
        // Back faces are drawn as outlines, so their width matters.
        glLineWidth(4);
        glCallList(modelList);
        glLineWidth(1);
    } else {
        glCallList(modelList);
        pass.textureBound = true;
    }
    glPopMatrix();
}

// Four quarters make a square turned by 45 degrees, lying just above the
// ground whatever the object's height. Drawn without depth so the
// translucent ground shows it through.
void WorldObject::drawShadow() const {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    drawShadowShape(shadowList);
    glLineWidth(1);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void WorldObject::drawShadowShape(GLuint shape) const {
    glPushMatrix();
    glTranslatef(x, 0.1f, z);
    glScalef(scale, scale, scale);
    glCallList(shape);
    glPopMatrix();
}

void WorldObject::placeUnderPointer(float pointerX, float pointerY) {
    if (animating) return;
    dragX = static_cast<int32_t>(pointerX);
    dragY = static_cast<int32_t>(yFromBottom(pointerY));
    dragRelative = false;
    dragPending = true;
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
        x = static_cast<float>(groundX - anchorX + startX);
        z = static_cast<float>(groundZ - anchorZ + startZ);
    } else {
        x = static_cast<float>(groundX);
        z = static_cast<float>(groundZ);
    }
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
