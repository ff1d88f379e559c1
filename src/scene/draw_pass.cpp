/*
 * Draws the objects and ground shadows of a pass with few changes of GL state. A DrawPass starts
 * from one of its begin functions, takes its drawings one by one and is closed by end; it compares
 * against the lighting and texture kept in its own fields, so a change made to GL behind its back
 * goes unseen. Documents held in waiting are drawn in end, so they and the matrices must last
 * until then. ShadowPass also needs begin, draw and end in that order, and either draws at once or
 * gathers clip-space corners for a single draw.
 */
#include "scene/draw_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "assets/texture_registry.h"
#include "camera/angles.h"
#include "scene/world_object.h"

namespace {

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

// The document's square as emitDocumentQuad sends it.
const GLfloat kQuadCorners[] = {-0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f, -0.5f, 0};
// One pair for each corner above, in the same order. Both arrays are static because GL reads them
// at the draw, not when the pointer is set.
const GLfloat kQuadTexCoords[] = {1, 1, 1, 0, 0, 0, 0, 1};

// One quarter of the ground shadow: dark at the object's foot, clear at the
// two outer corners.
struct ShadowQuarter {
    GLfloat corners[3 * 3];
    GLfloat colours[3 * 4] = {0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0};
    ShadowQuarter() {
        // At 45 degrees 2 * s * c is about 1 and 2 * s * s - 1 about 0, so the corners are the
        // origin, (1, 0, 0) and (0, 0, -1).
        float s = sinf32(radians(45));
        float c = cosf32(radians(45));
        const GLfloat shape[9] = {0, 0, 0, 2 * s * c, 0, 2 * s * s - 1, 0, 0, -1};
        std::copy(shape, shape + 9, corners);
    }
};

const ShadowQuarter& shadowQuarter() {
    // Built at the first call and kept at one address, which glVertexPointer relies on until the
    // draws are done.
    static const ShadowQuarter quarter;
    return quarter;
}

// GL's matrix operations as the driver carries them out, column-major
// (m[column * 4 + row]), each sum taken left to right.
void translateMatrix(GLfloat* m, float x, float y, float z) {
    // Multiplies from the right, as glTranslatef does: only the fourth column changes, so it can
    // be done in place.
    for (int row = 0; row < 4; ++row) m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}

void scaleMatrix(GLfloat* m, float x, float y, float z) {
    for (int row = 0; row < 4; ++row) {
        m[row] *= x;
        m[4 + row] *= y;
        m[8 + row] *= z;
    }
}

// product = a b
void multiplyMatrices(GLfloat* product, const GLfloat* a, const GLfloat* b) {
    // A separate result lets product be one of the factors, as turnMatrixAboutY has it.
    GLfloat result[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result[4 * column + row] = a[row] * b[4 * column] + a[4 + row] * b[4 * column + 1] +
                                       a[8 + row] * b[4 * column + 2] + a[12 + row] * b[4 * column + 3];
    std::copy(result, result + 16, product);
}

// glRotatef(degrees, 0, 1, 0): the angle taken to radians in double, its sine
// and cosine in float; a turn of 0 leaves the matrix as it is.
void turnMatrixAboutY(GLfloat* m, float degrees) {
    if (degrees == 0) return;
    const float s = std::sin(static_cast<float>(degrees * M_PI / 180.0));
    const float c = std::cos(static_cast<float>(degrees * M_PI / 180.0));
    // Written column by column. At -90 degrees s is -1 and c about 0, so (1, 0, 0) goes to (0, 0,
    // 1).
    const GLfloat turn[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    multiplyMatrices(m, m, turn);
}

}  // namespace

DrawPass DrawPass::begin() {
    DrawPass pass;
    pass.volume = ViewVolume::current();
    pass.lit = pass.modelLit = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    pass.boundTexture = static_cast<GLuint>(bound);
    return pass;
}

DrawPass DrawPass::beginGrouped() {
    DrawPass pass = begin();
    pass.grouping = true;
    GLfloat modelView[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The third row of the model-view gives eye z, negative ahead of the eye; with the sign
    // turned, its product with (x, y, z, 1) is the depth.
    for (int i = 0; i < 4; ++i) pass.depthRow[i] = -modelView[4 * i + 2];
    // For projection[5] 1.5 and a viewport 800 high this is 600, so a length of 1 spans 60 pixels
    // at depth 10.
    pass.pixelsAtUnitDepth = projection[5] * float(viewport[3]) / 2;
    return pass;
}

DrawPass DrawPass::beginPicking(GLuint quadList) {
    DrawPass pass = begin();
    pass.unlit = true;
    // Must not be 0, which prepareFor and drawDocument take to mean that no pick is running.
    pass.pickQuadList = quadList;
    glDisable(GL_LIGHTING);
    pass.lit = false;
    return pass;
}

void DrawPass::prepareFor(ObjectKind kind, GLuint texture) {
    bool wantLit = kind == ObjectKind::Model && modelLit && !unlit;
    if (wantLit != lit) {
        if (wantLit)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        lit = wantLit;
    }
    // No texture is bound for the model, nor in a pick.
    GLuint wanted = kind == ObjectKind::Model || pickQuadList != 0 ? 0 : texture;
    // The look-up is spared while the same name comes in a row. If name 7 is drawn as 12, then 12
    // is bound and kept in boundTexture; the next document with 7 needs neither look-up nor bind.
    if (wanted != 0 && wanted != askedTexture) {
        askedTexture = wanted;
        drawnTexture = theTextureRegistry().drawnName(wanted);
    }
    if (wanted != 0) wanted = drawnTexture;
    if (wanted != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, wanted);
        boundTexture = wanted;
    }
}

void DrawPass::drawDocument(const WorldObject& document) {
    prepareFor(ObjectKind::Document, document.texture);
    modelLit = true;
    // Has to leave one matrix pushed, which the glPopMatrix at the end takes off again.
    document.placeAndColour();
    glNormal3f(0, 0, 1);
    if (pickQuadList != 0) {
        glCallList(pickQuadList);
    } else {
        // Enabled at the first document and left on until end, so nothing in between may set other
        // vertex pointers.
        if (!arraysOn) {
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, kQuadCorners);
            glTexCoordPointer(2, GL_FLOAT, 0, kQuadTexCoords);
            arraysOn = true;
        }
        glDrawArrays(GL_QUADS, 0, 4);
    }
    glPopMatrix();
}

// Grouped by texture, each group in the order of the objects, so documents
// of one image keep their order among themselves.
void DrawPass::end() {
    if (!waiting.empty()) {
        grouping = false;
        bool oneTexture = true;
        for (const WorldObject* document : waiting) oneTexture = oneTexture && document->texture == waiting[0]->texture;
        if (!oneTexture)
            std::stable_sort(waiting.begin(), waiting.end(),
                             [](const WorldObject* a, const WorldObject* b) { return a->texture < b->texture; });
        // Textures 5, 5, 9 give the groups [0, 2) and [2, 3).
        for (std::size_t first = 0, last = 0; first < waiting.size(); first = last) {
            while (last < waiting.size() && waiting[last]->texture == waiting[first]->texture) ++last;
            // Noted before the group's first drawDocument, whose prepareFor asks the registry
            // which texture to bind.
            noteShownSizes(first, last);
            for (std::size_t i = first; i < last; ++i) drawDocument(*waiting[i]);
        }
        waiting.clear();
    }
    if (arraysOn) {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        arraysOn = false;
    }
    if (!lit) glEnable(GL_LIGHTING);
    if (boundTexture != 0) glBindTexture(GL_TEXTURE_2D, 0);
    lit = modelLit = true;
    unlit = false;
    boundTexture = 0;
}

// A document reaching the eye's plane spans the whole screen and more.
float DrawPass::shownPixels(const WorldObject& document) const {
    const float depth = depthRow[0] * document.x + depthRow[1] * document.y + depthRow[2] * document.z + depthRow[3];
    const float nearest = 0.01f;
    // Scale 2 at 600 pixels per unit and depth 10 gives 120. At or behind the eye the depth counts
    // as 0.01, which avoids a division by zero or a negative size.
    return document.scale * pixelsAtUnitDepth / std::max(depth, nearest);
}

// Only images with more to show than their overview are measured.
void DrawPass::noteShownSizes(std::size_t first, std::size_t last) const {
    TextureRegistry& registry = theTextureRegistry();
    // The range must not be empty and must share one texture, as end's grouping ensures.
    const GLuint texture = waiting[first]->texture;
    if (!registry.measuresShownSize(texture)) return;
    float largest = 0;
    for (std::size_t i = first; i < last; ++i) largest = std::max(largest, shownPixels(*waiting[i]));
    registry.noteShownSize(texture, largest);
}

GLuint compileDocumentQuadList() {
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    emitDocumentQuad();
    glEndList();
    return list;
}

// The quarter's corners as set by begin(), drawn four times turned.
void ShadowPass::drawInTurnedMatrices(const WorldObject& object) {
    glPushMatrix();
    // The object's y is left out: the shadow lies at height 0.1 however high the object stands.
    glTranslatef(object.x, 0.1f, object.z);
    glScalef(object.scale, object.scale, object.scale);
    if (object.shapeWidth != 1.0f) glScalef(object.shapeWidth, 1, object.shapeWidth);
    for (float angle = 0; angle < 360; angle += 90) {
        // Each turn starts from the unturned matrix, so the angles do not add up.
        glPushMatrix();
        glRotatef(-angle, 0, 1, 0);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glPopMatrix();
    }
    glPopMatrix();
}

void ShadowPass::begin() {
    if (turnedOnProcessor < 0) {
        // Asked once per ShadowPass, and needs a current GL context. Without a renderer string the
        // matrix path is chosen.
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        turnedOnProcessor = renderer && std::strstr(renderer, "llvmpipe") ? 1 : 0;
    }
    if (!turnedOnProcessor) {
        const ShadowQuarter& quarter = shadowQuarter();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, quarter.corners);
        glColorPointer(4, GL_FLOAT, 0, quarter.colours);
        return;
    }
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // draw works from these copies, so a camera moved after begin does not reach the shadows
    // gathered here.
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    clipCorners.clear();
    cornerColours.clear();
}

void ShadowPass::draw(const WorldObject& object) {
    if (!turnedOnProcessor) {
        drawInTurnedMatrices(object);
        return;
    }
    const ShadowQuarter& quarter = shadowQuarter();
    GLfloat model[16];
    std::copy(view, view + 16, model);
    translateMatrix(model, object.x, 0.1f, object.z);
    scaleMatrix(model, object.scale, object.scale, object.scale);
    // The shadow's round patch is as wide as what stands over it.
    if (object.shapeWidth != 1.0f) scaleMatrix(model, object.shapeWidth, 1, object.shapeWidth);
    for (float angle = 0; angle < 360; angle += 90) {
        GLfloat turned[16];
        std::copy(model, model + 16, turned);
        turnMatrixAboutY(turned, -angle);
        GLfloat toClip[16];
        multiplyMatrices(toClip, projection, turned);
        for (int corner = 0; corner < 3; ++corner) {
            const GLfloat* at = quarter.corners + 3 * corner;
            for (int row = 0; row < 4; ++row)
                clipCorners.push_back(((at[0] * toClip[row] + at[1] * toClip[4 + row]) + at[2] * toClip[8 + row]) +
                                      1.0f * toClip[12 + row]);
            // Kept in step with clipCorners: an object adds 12 corners, 48 numbers, to both
            // vectors.
            cornerColours.insert(cornerColours.end(), quarter.colours + 4 * corner, quarter.colours + 4 * corner + 4);
        }
    }
}

void ShadowPass::end() {
    if (!turnedOnProcessor) {
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    } else if (!clipCorners.empty()) {
        // The corners already contain projection and view, so both matrices must be identity or
        // they would be applied twice.
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        // Four numbers, w included, as GL still has to clip and divide by w. The pointer is taken
        // only now, since a growing vector may move its data.
        glVertexPointer(4, GL_FLOAT, 0, clipCorners.data());
        glColorPointer(4, GL_FLOAT, 0, cornerColours.data());
        // Two objects make 96 numbers, so 24 corners or 8 triangles.
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(clipCorners.size() / 4));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    // The colour array leaves the current colour undefined: set it to what
    // the last shadow's last corner gave.
    glColor4f(0, 0, 0, 0);
}
