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
    // The name last asked for and what is bound for it (its full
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

// Every shadow of a frame in one draw. Each object's four quarters are taken
// to clip space on the processor in exactly the order of operations GL's own
// matrices use (translate, scale, turn; projection times model-view; each
// corner summed x, y, z, w in turn), so the pixels are those of a quarter
// drawn in a matrix of its own: any other order rounds a few corner pixels
// differently. Drawn with identity matrices, which change no coordinate.
// Only where the driver is known to transform in that order (llvmpipe);
// elsewhere each quarter is still drawn in its own turned matrix.
struct ShadowPass {
    int turnedOnProcessor = -1;         // 1 or 0 once the driver is known
    GLfloat projection[16];             // as GL holds them when the pass begins
    GLfloat view[16];
    std::vector<GLfloat> clipCorners;   // four numbers a corner, three corners a quarter
    std::vector<GLfloat> cornerColours; // four numbers a corner

    void begin();
    void draw(const WorldObject& object);
    void end();  // the one draw; leaves the current colour as the last corner gave it
    void drawInTurnedMatrices(const WorldObject& object);
};
