/*
 * Draws one frame with fixed-function OpenGL. renderFrameWith sets the view and lights, calls the
 * given scene function, then adds text and overlay and swaps buffers. renderScene goes from sky
 * box through shadows, objects and ground to links, and carries out due picks, flight steps and
 * drags on the way, so drawing also changes the scene. Lighting and depth test are switched by
 * hand, not saved and restored.
 */
#include "landed_drawing.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <unordered_map>

#include "app/light_rig.h"
#include "app/screen_text.h"
#include "app/world_app.h"
#include "camera/camera.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "window/window_size.h"

namespace landed {


void drawObject(WorldObject& object) {
    if (object.anchorPending) object.computeGrabAnchor();
    if (object.dragPending) object.applyDrag();
    if (object.animating) object.stepTowardTarget();

    // No matrix is pushed in this function, so the glPopMatrix at its end relies on placeAndColour
    // leaving one pushed.
    object.placeAndColour();  // the same matrix and colour calls as then
    if (object.kind == ObjectKind::Model) {
        glLineWidth(4);
        glCallList(object.modelList);
        glLineWidth(1);
    } else {
        glBindTexture(GL_TEXTURE_2D, object.texture);
        glDisable(GL_LIGHTING);
        glNormal3f(0, 0, 1);
        emitDocumentQuad();  // in immediate mode, as it was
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
    // A new entry starts as 0, which is never the name of a list, so 0 means the quarter is still
    // to be compiled.
    GLuint& quarter = quarterLists[&object];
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
    // With the depth test off no depth is written either, so a shadow does not hold back what is
    // drawn later.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // Moving before scaling keeps the height at 0.1 for every scale; object.y plays no part.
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
    // Bits are used from the lowest up, each for 2 pixels: 8 pixels off, then 8 on. With GL_LINES
    // the pattern restarts at each child.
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
    for (WorldObject* child : collection.children) drawObject(*child);
    glEnable(GL_LIGHTING);
    glDisable(GL_LINE_STIPPLE);
}

void drawGround(Scene& scene) {
    const Camera& camera = *scene.camera;
    // The offset moves at most one step per axis and frame: with a step of 10 and offset 0, a
    // camera at 25 gives 10 now and 20 in the next frame.
    if (camera.x >= scene.groundOffsetX + scene.groundStep) scene.groundOffsetX += scene.groundStep;
    if (camera.z >= scene.groundOffsetZ + scene.groundStep) scene.groundOffsetZ += scene.groundStep;
    if (camera.x <= scene.groundOffsetX - scene.groundStep) scene.groundOffsetX -= scene.groundStep;
    if (camera.z <= scene.groundOffsetZ - scene.groundStep) scene.groundOffsetZ -= scene.groundStep;

    glPushMatrix();
    glTranslatef(scene.groundOffsetX, 0, scene.groundOffsetZ);
    glColor4f(0.93f, 0.93f, 0.93f, 1);
    glNormal3f(0, 1, 0);
    float size = scene.groundTileSize;
    // One texture repeat spans one groundStep, so with repeat wrapping a move by one step leaves
    // the pattern in place. groundStep must not be 0.
    float repeats = scene.groundTileSize / scene.groundStep;
    float alpha = scene.groundTextured ? 0.7f : 0.5f;
    // Integer division gives one tile more than the count: 4 runs from -2 to 2, 5 from -3 to 2.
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

void renderScene(Scene& scene, bool landedGround) {
    scene.drawSkyBox();
    if (scene.pickRequested) scene.pick();
    if (scene.flightActive) scene.stepFlight();
    // All shadows go first: they ignore depth and would paint over objects already drawn.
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
        if (collection->pendingRegistration) {
            // Cleared before the call, so each request hands the children over once, after the
            // loops over scene.objects have ended.
            collection->pendingRegistration = false;
            scene.addObjects(collection->children);
        }
    }
}

void renderFrame(WorldApp& app) {
    renderFrameWith(app, [](Scene& scene) { renderScene(scene, true); });
}

void renderFrameWith(WorldApp& app, const std::function<void(Scene&)>& drawScene) {
    FrameSizeReading windowSize;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    // OpenGL transforms a light position by the modelview matrix current when it is given, so the
    // view has to come before the lights.
    app.camera->applyView();
    app.lights->sendPositions();
    glPolygonMode(GL_BACK, GL_LINE);
    drawScene(*app.scene);
    glPolygonMode(GL_BACK, GL_FILL);
    glPopMatrix();
    if (app.loadingState >= 0) app.loadingState += 1;
    glColor3f(0, 0, 0);
    drawScreenText(20, 20, "Object Count: " + formatNumber(static_cast<float>(app.scene->objects.size())));
    drawScreenText(20, 50, "FPS: " + formatNumber(app.fps));
    app.scene->drawOverlay();
    // Runs after the text, so the figure on screen is the one from before this update.
    app.updateFps();
    glutSwapBuffers();
}

}  // namespace landed
