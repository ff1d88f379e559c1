/*
 * Draws a whole frame with a display list and a texture of its own for each document. addDocument
 * must have been called for a document before a frame shows it. renderFrame passes renderScene to
 * the landed frame code, and renderScene goes through sky box, requested pick, flight step,
 * shadows, objects, ground and links in that order. Drawing owns the lists and textures and
 * deletes them in its destructor.
 */
#include "today_drawing.h"

#include <vector>

#include "landed_drawing.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/view_volume.h"
#include "scene/world_object.h"

namespace today {

void Drawing::addDocument(const WorldObject& document, GLuint ownTexture) {
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBindTexture(GL_TEXTURE_2D, ownTexture);
    glNormal3f(0, 0, 1);
    emitDocumentQuad();
    glEndList();
    // Keyed by address, so the document must stay where it is while this Drawing is in use.
    lists[&document] = list;
    ownLists.push_back(list);
    ownTextures.push_back(ownTexture);
}

Drawing::~Drawing() {
    for (GLuint list : ownLists) glDeleteLists(list, 1);
    if (!ownTextures.empty()) glDeleteTextures(static_cast<GLsizei>(ownTextures.size()), ownTextures.data());
    if (shadowList != 0) glDeleteLists(shadowList, 1);
}

namespace {

void drawShadows(Drawing& drawing, Scene& scene) {
    // 0 means not built yet: the first frame compiles the four turned quarters, later frames only
    // replay them.
    if (drawing.shadowList == 0) {
        drawing.shadowList = glGenLists(1);
        glNewList(drawing.shadowList, GL_COMPILE);
        for (float angle = 0; angle < 360; angle += 90) {
            glPushMatrix();
            glRotatef(-angle, 0, 1, 0);
            emitShadowQuarter();
            glPopMatrix();
        }
        glEndList();
    }
    ViewVolume volume = ViewVolume::current();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    for (size_t i = 0; i < scene.objects.size(); ++i) {
        const WorldObject& object = *scene.objects[i];
        if (object.shadowMayShow(volume)) {
            glPushMatrix();
            glTranslatef(object.x, 0.1f, object.z);
            glScalef(object.scale, object.scale, object.scale);
            glCallList(drawing.shadowList);
            glPopMatrix();
        }
        if (i == 0) glLineWidth(1);
    }
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

struct Pass {
    ViewVolume volume = ViewVolume::current();
    bool lit = true, textureBound = false;
};

void drawObject(Drawing& drawing, Pass& pass, WorldObject& object) {
    // Movement runs before the visibility test, so an object out of view keeps moving and can come
    // into it.
    object.runPointerUpdates();
    if (object.animating) object.stepTowardTarget();
    if (!object.mayShow(pass.volume)) {
        glNormal3f(0, 0, 1);
        return;
    }
    object.placeAndColour();
    bool model = object.kind == ObjectKind::Model;
    // Lighting is switched only when the kind changes: document, document, model, document makes
    // three switches, starting from lit.
    if (model != pass.lit) {
        if (model)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        pass.lit = model;
    }
    if (model) {
        if (pass.textureBound) glBindTexture(GL_TEXTURE_2D, 0);
        pass.textureBound = false;
        glLineWidth(4);
        glCallList(object.modelList);
        glLineWidth(1);
    } else {
        // at() throws for a document that addDocument never saw. The list leaves its texture
        // bound, so the flag tells the next model, or the end of the pass, to unbind it.
        glCallList(drawing.lists.at(&object));
        pass.textureBound = true;
    }
    glPopMatrix();
}

}  // namespace

void Drawing::renderScene(Scene& scene) {
    scene.drawSkyBox();
    if (scene.pickRequested) scene.pick();
    if (scene.flightActive) scene.stepFlight();
    drawShadows(*this, scene);
    glLineWidth(3);
    Pass pass;
    for (WorldObject* object : scene.objects) drawObject(*this, pass, *object);
    // The loop leaves the state of its last drawn object, so lighting and texture are put back
    // before the ground.
    if (!pass.lit) glEnable(GL_LIGHTING);
    if (pass.textureBound) glBindTexture(GL_TEXTURE_2D, 0);
    glLineWidth(1);
    if (!scene.groundLit) glDisable(GL_LIGHTING);
    scene.drawGround();
    if (!scene.groundLit) glEnable(GL_LIGHTING);
    for (size_t i = 0; i < scene.collections.size(); ++i) scene.collections[i]->drawLinks();
}

// The frame around it is the landed drawing's, which is the program's.
void Drawing::renderFrame(WorldApp& app) {
    landed::renderFrameWith(app, [this](Scene& scene) { renderScene(scene); });
}

}  // namespace today
