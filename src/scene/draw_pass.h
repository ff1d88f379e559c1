// DrawPass: the GL state that the drawings of one pass of objects share, and
// ShadowPass, every shadow of a pass from one vertex array. Neither holds
// objects; the scene and the collections hand them over one by one.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/view_volume.h"

enum class ObjectKind : int32_t { Model = 2, Document = 3 };

struct WorldObject;

// Each drawing changes lighting and the bound texture only when it needs
// another value than the drawing before it left. begin() reads both from GL,
// so a pass may start in any state (the collection links begin with lighting
// off); a model is drawn in the lighting the pass began with until a document
// (which turns lighting back on after itself) has been drawn. end() leaves
// what a single drawing leaves: lighting on, texture 0 bound, no client array
// enabled.
struct DrawPass {
    ViewVolume volume;           // what may show through the matrices of the pass
    bool lit = true;             // GL_LIGHTING as it is now
    bool modelLit = true;        // GL_LIGHTING a model is drawn with
    GLuint boundTexture = 0;     // the texture bound now
    bool unlit = false;          // lighting stays off for the whole pass
    bool arraysOn = false;       // the document square's vertex arrays are enabled
    GLuint pickQuadList = 0;     // picking: documents call this list instead
    // The frame's object pass: documents wait for end() and are then drawn
    // grouped by texture, so each image is bound once.
    bool grouping = false;
    std::vector<const WorldObject*> waiting;
    // The frame's pass also notes how large each image's documents stand on
    // screen: a length of 1 at depth 1 spans this many pixels, and the
    // model-view row gives a point's depth.
    float pixelsAtUnitDepth = 0;
    float depthRow[4] = {0, 0, 0, 0};
    // The name last asked for and what is bound for it (its full-size
    // texture, when loaded): a group of one image looks it up once.
    GLuint askedTexture = 0, drawnTexture = 0;

    static DrawPass begin();     // reads the volume from the current matrices
    static DrawPass beginGrouped();
    // Selection mode writes no pixel, so lighting and textures cannot change
    // what a pick finds; lighting stays off and nothing is bound. Documents
    // are drawn from `quadList` (compileDocumentQuadList): immediate-mode
    // drawing in selection mode keeps memory in the driver at every pick,
    // and one driver fails in it.
    static DrawPass beginPicking(GLuint quadList);
    void prepareFor(ObjectKind kind, GLuint texture);
    void drawDocument(const WorldObject& document);
    // Screen pixels of the document's longer side, from the grouped pass's matrices.
    float shownPixels(const WorldObject& document) const;
    void noteShownSizes(std::size_t first, std::size_t last) const;
    void end();
};

// A new display list of a document's square, its vertices sent one by one.
GLuint compileDocumentQuadList();

// Every shadow from one vertex array of a quarter, drawn four times turned
// in the object's own matrix.
struct ShadowPass {
    static void begin();
    static void draw(const WorldObject& object);
    static void end();
};
