/*
 * Draws a whole frame of the world in fixed-function GL, with its own object, shadow, link and
 * ground drawing, while the sky, picking, flight and overlay come from the Scene it is given.
 * renderFrame passes renderScene to renderFrameWith, which sets the camera view around it and then
 * draws the text and swaps. Drawing also changes state: drawObject settles pending grabs and drags
 * and advances moves, and drawGround shifts the ground's offset, so a second call in the same
 * frame moves things again. A current GL context is needed, with the modelview matrix selected.
 */
#include "landed_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include <cmath>
#include <unordered_map>

#include "app/light_rig.h"
#include "app/world_app.h"
#include "camera/camera.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "text/screen_text.h"
#include "window/window_size.h"

namespace landed {

namespace {

// The landed drawing's own arithmetic, as it was: degrees and radians with
// pi as 3.1415926, each step rounded to single precision.
constexpr double kPi = 3.1415926;
float toRadians(float degrees) { return static_cast<float>(degrees * kPi / 180.0); }
float toDegrees(double radians) { return static_cast<float>(radians * 180.0 / kPi); }
float sine(float radians) { return static_cast<float>(std::sin(radians)); }
float cosine(float radians) { return static_cast<float>(std::cos(radians)); }

// Degrees about y that turn the object's local +z directly away from the camera, ignoring height.
// atan covers only half the circle, so a negative dx takes off another 180: dx 1, dz 1 gives 90 -
// 45 = 45, and dx -1, dz 1 gives 90 - (-45 - 180) = 315. The near-zero dx case is answered first
// because it would otherwise be a divisor.
float facingAngle(const WorldObject& object) {
    float dx = object.x - object.camera->x;
    float dz = object.z - object.camera->z;
    if (std::fabs(dx) <= 0.000001f) return dz >= 0 ? 0.0f : 180.0f;
    float phi = toDegrees(std::atan(dz / dx));
    if (dx < 0) phi -= 180;
    return 90 - phi;
}

// Leaves its matrix pushed, so the caller must pop it after drawing. Vertices are rotated, then
// scaled, then moved into place. The colour is the mean of base and tint: a base of 1 with a tint
// of 0 gives 0.5.
void placeAndColour(const WorldObject& object) {
    glPushMatrix();
    glTranslatef(object.x, object.y, object.z);
    glScalef(object.scale, object.scale, object.scale);
    glRotatef(object.facesCamera ? facingAngle(object) : object.rotY, 0, 1, 0);
    glColor3f((object.baseColor[0] + object.tintColor[0]) / 2, (object.baseColor[1] + object.tintColor[1]) / 2,
              (object.baseColor[2] + object.tintColor[2]) / 2);
}

// Where the ray through window pixel (sx, sy), y from the bottom, meets the
// object's horizontal plane, unprojected at the depth of the point straight
// ahead at that height.
bool pointerGroundPoint(const WorldObject& object, int sx, int sy, double& groundX, double& groundZ) {
    int height = glutGet(GLUT_WINDOW_HEIGHT);
    if (height <= 0) return false;
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    // These must still hold the camera's view alone, which is why drawObject settles grabs and
    // drags before placeAndColour changes the modelview matrix.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Camera& camera = *object.camera;
    // The pitch changes linearly with the pixel row: with a field of view of 60 and a height of
    // 600, row 150 lies 15 degrees below the camera's own pitch.
    float rayPitch = camera.pitch + camera.fieldOfView * (sy - height / 2) / height;
    // A ray that is level or leads away from the plane never meets it. With the camera exactly at
    // the object's height one of the two tests refuses whichever way the ray points, so the
    // tangent below is not zero.
    if ((camera.y >= object.y && rayPitch >= 0) || (camera.y <= object.y && rayPitch <= 0)) return false;
    float distance = static_cast<float>((object.y - camera.y) / std::tan(toRadians(rayPitch)));
    float heading = toRadians(camera.yaw);
    // Yaw 0 looks along +x and yaw 90 along +z. A camera 10 above the plane with a ray pitch of
    // -45 puts this point 10 ahead.
    float px = camera.x + distance * cosine(heading);
    float pz = camera.z + distance * sine(heading);
    GLdouble winX, winY, winDepth;
    if (gluProject(px, object.y, pz, modelView, projection, viewport, &winX, &winY, &winDepth) != GL_TRUE) return false;
    GLdouble worldX, worldY, worldZ;
    if (gluUnProject(sx, sy, winDepth, modelView, projection, viewport, &worldX, &worldY, &worldZ) != GL_TRUE)
        return false;
    groundX = worldX;
    groundZ = worldZ;
    return true;
}

// Records where on the object's plane the grab took hold. While the object is animating, or when
// the pointer misses the plane, anchorPending stays set and the next draw tries again.
void computeGrabAnchor(WorldObject& object) {
    if (object.animating) return;
    double groundX, groundZ;
    if (!pointerGroundPoint(object, object.grabX, object.grabY, groundX, groundZ)) return;
    object.anchorX = groundX;
    object.anchorZ = groundZ;
    object.anchorPending = false;
}

// A relative drag keeps the grabbed spot under the pointer: with the anchor at 4, the pointer now
// at 7 and a start of 10, x becomes 13. Otherwise the object's origin jumps to the pointer. Height
// is untouched, and a miss leaves dragPending set for the next draw.
void applyDrag(WorldObject& object) {
    double groundX, groundZ;
    if (!pointerGroundPoint(object, object.dragX, object.dragY, groundX, groundZ)) return;
    object.dragPending = false;
    if (object.dragRelative) {
        object.x = static_cast<float>(groundX - object.anchorX + object.startX);
        object.z = static_cast<float>(groundZ - object.anchorZ + object.startZ);
    } else {
        object.x = static_cast<float>(groundX);
        object.z = static_cast<float>(groundZ);
    }
}

// Covers a tenth of the remaining way at each draw, so 10 away becomes 9, then 8.1; the speed
// depends on the frame rate. Such steps alone would only creep closer, so within 0.2 the object
// snaps to the target and the animation ends.
void stepTowardTarget(WorldObject& object) {
    float dx = object.x - object.targetX;
    float dy = object.y - object.targetY;
    float dz = object.z - object.targetZ;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 0.2f) {
        object.x = object.targetX;
        object.y = object.targetY;
        object.z = object.targetZ;
        object.animating = false;
        return;
    }
    object.x += (object.targetX - object.x) / 10;
    object.y += (object.targetY - object.y) / 10;
    object.z += (object.targetZ - object.z) / 10;
}

}  // namespace

// The winding is counter-clockwise seen from -z, the side facingAngle turns to the camera. From
// there s grows to the right and t grows downward, so the image's first row is at the top.
void emitDocumentQuad() {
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

// At 45 degrees 2sc is 1 and 2s² - 1 is 0, so the triangle runs from the centre to about (1, 0, 0)
// and (0, 0, -1). Its alpha fades from half at the centre to nothing at the outer edge.
void emitShadowQuarter() {
    glBegin(GL_TRIANGLES);
    glColor4f(0, 0, 0, 0.5f);
    glVertex3f(0, 0, 0);
    glColor4f(0, 0, 0, 0);
    float s = sine(toRadians(45));
    float c = cosine(toRadians(45));
    glVertex3f(2 * s * c, 0, 2 * s * s - 1);
    glVertex3f(0, 0, -1);
    glEnd();
}

// The anchor comes before the drag because a relative drag subtracts it, and both come before the
// matrix is changed. Lighting is on again afterwards for a textured object, whatever it was
// before.
void drawObject(WorldObject& object) {
    if (object.anchorPending) computeGrabAnchor(object);
    if (object.dragPending) applyDrag(object);
    if (object.animating) stepTowardTarget(object);

    placeAndColour(object);
    if (object.kind == ObjectKind::Model) {
        glLineWidth(4);
        glCallList(object.modelList);
        glLineWidth(1);
    } else {
        glBindTexture(GL_TEXTURE_2D, object.texture);
        glDisable(GL_LIGHTING);
        glNormal3f(0, 0, 1);
        emitDocumentQuad();
        glEnable(GL_LIGHTING);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glPopMatrix();
}

// Each object had a list of its own holding one quarter; the object's list
// now holds the whole shadow, so the baseline keeps quarter lists of its own,
// one per object as then. An address used again gets the same list, which
// holds the same quarter.
void drawShadow(const WorldObject& object) {
    static std::unordered_map<const WorldObject*, GLuint> quarterLists;
    GLuint& quarter = quarterLists[&object];
    // A new map entry starts at 0, which is never a valid list name, so it marks a list still to
    // be made.
    if (quarter == 0) {
        quarter = glGenLists(1);
        glNewList(quarter, GL_COMPILE);
        emitShadowQuarter();
        glEndList();
    }
    drawShadowFrom(object, quarter);
}

void drawShadowFrom(const WorldObject& object, GLuint quarterList) {
    glPushMatrix();
    // With the depth test off GL writes no depth either, so a shadow cannot hide the objects and
    // ground drawn after it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The shadow lies just above the plane y = 0, whatever the object's own height.
    glTranslatef(object.x, 0.1f, object.z);
    glScalef(object.scale, object.scale, object.scale);
    for (float angle = 0; angle < 360; angle += 90) {
        glPushMatrix();
        glRotatef(-angle, 0, 1, 0);
        glCallList(quarterList);  // one quarter, as the list held it then
        glPopMatrix();
    }
    glLineWidth(1);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void drawLinks(const Collection& collection) {
    glLineWidth(1);
    glEnable(GL_LINE_STIPPLE);
    // The pattern is read from its low bit and each bit lasts two pixels, so every line starts at
    // the child with an 8-pixel gap followed by an 8-pixel dash.
    glLineStipple(2, 0xF0F0);
    glDisable(GL_LIGHTING);
    glColor4f(0.2f, 0.2f, 0.9f, 0.5f);
    const WorldObject* parent = collection.parent;
    float px = parent->x, py = parent->y, pz = parent->z;
    glBegin(GL_LINES);
    for (const WorldObject* child : collection.children) {
        glVertex3f(child->x, child->y, child->z);
        glVertex3f(px, py, pz);
    }
    glEnd();
    // The children may move here, after their lines were drawn, so a line shows where its child
    // stood before this step.
    for (WorldObject* child : collection.children) drawObject(*child);
    glEnable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
}

void drawGround(Scene& scene) {
    const Camera& camera = *scene.camera;
    // The offset moves by at most one step per axis in a call. With a step of 10 and the camera at
    // 25, an offset of 0 becomes 10 in this frame and 20 in the next.
    if (camera.x >= scene.groundOffsetX + scene.groundStep) scene.groundOffsetX += scene.groundStep;
    if (camera.z >= scene.groundOffsetZ + scene.groundStep) scene.groundOffsetZ += scene.groundStep;
    if (camera.x <= scene.groundOffsetX - scene.groundStep) scene.groundOffsetX -= scene.groundStep;
    if (camera.z <= scene.groundOffsetZ - scene.groundStep) scene.groundOffsetZ -= scene.groundStep;

    glPushMatrix();
    glTranslatef(scene.groundOffsetX, 0, scene.groundOffsetZ);
    glColor4f(0.93f, 0.93f, 0.93f, 1);
    glNormal3f(0, 1, 0);
    float size = scene.groundTileSize;
    // One texture repeat spans one groundStep, so when this is a whole number the ground can shift
    // by a step without its pattern appearing to move.
    float repeats = scene.groundTileSize / scene.groundStep;
    float alpha = scene.groundTextured ? 0.7f : 0.5f;
    // Both ends are included: a count of 4 runs from -2 to 2, which is five tiles.
    for (int i = scene.groundTilesX / 2 - scene.groundTilesX; i <= scene.groundTilesX / 2; ++i) {
        for (int j = scene.groundTilesZ / 2 - scene.groundTilesZ; j <= scene.groundTilesZ / 2; ++j) {
            glPushMatrix();
            glTranslatef(i * size, 0, j * size);
            if (scene.groundTextured) glBindTexture(GL_TEXTURE_2D, scene.groundTexture);
            glColor4f(0.93f, 0.93f, 0.93f, alpha);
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

// Shadows go first so that objects cover them, and the ground follows the objects because its
// colour is translucent. The flight is stepped after the sky is drawn but before anything else.
void renderScene(Scene& scene, bool landedGround) {
    scene.drawSkyBox();
    if (scene.pickRequested) scene.pick();
    if (scene.flightActive) scene.stepFlight();
    for (WorldObject* object : scene.objects) drawShadow(*object);
    glLineWidth(3);
    for (WorldObject* object : scene.objects) drawObject(*object);
    glLineWidth(1);
    if (!scene.groundLit) glDisable(GL_LIGHTING);
    if (landedGround)
        drawGround(scene);
    else
        scene.drawGround();
    if (!scene.groundLit) glEnable(GL_LIGHTING);
    for (size_t i = 0; i < scene.collections.size(); ++i) {
        Collection* collection = scene.collections[i];
        drawLinks(*collection);
        // The flag is cleared so that the children are handed over once; drawLinks has already
        // drawn them in this frame.
        if (collection->pendingRegistration) {
            collection->pendingRegistration = false;
            scene.addObjects(collection->children);
        }
    }
}

void renderFrame(WorldApp& app) {
    renderFrameWith(app, [](Scene& scene) { renderScene(scene, true); });
}

// drawScene runs inside the camera's matrix with back faces drawn as outlines; both are undone
// before the text. It must leave the matrix stack as it found it, or the pop below removes the
// wrong matrix.
void renderFrameWith(WorldApp& app, const std::function<void(Scene&)>& drawScene) {
    FrameSizeReading windowSize;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    app.camera->applyView();
    app.lights->sendPositions();
    glPolygonMode(GL_BACK, GL_LINE);
    drawScene(*app.scene);
    glPolygonMode(GL_BACK, GL_FILL);
    glPopMatrix();
    // Counts frames once loading has begun; a negative state stays as it is.
    if (app.loadingState >= 0) app.loadingState += 1;
    glColor3f(0, 0, 0);
    drawScreenText(20, 20, "Object Count: " + formatNumber(static_cast<float>(app.scene->objects.size())));
    // Read before updateFps runs, so the text shows the figure as it stood before this frame was
    // counted.
    drawScreenText(20, 50, app.fpsText());
    app.scene->drawOverlay();
    app.updateFps();
    glutSwapBuffers();
}

}  // namespace landed
