// WorldObject: one thing placed in the world, a document that faces the camera
// or the OBJ model. Carries out deferred drag and glide updates when drawn;
// owns its geometry, display lists and (when told so) its texture.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "scene/draw_pass.h"
#include "scene/view_volume.h"

// No drag takes a document farther from the origin than this along x or z:
// the kept arrangement reads positions up to it.
constexpr double kWorldExtent = 1000000.0;

// Indices into the object's lists, counting from 0; -1 means absent.
struct ModelCorner {
    int32_t vertex = -1;
    int32_t texCoord = -1;
    int32_t normal = -1;
};

struct ModelTriangle {
    ModelCorner corners[3];
};

struct TexCoord {
    float u, v;
};

// A document's scale is held within these, however long a bracket key is held
// or a collection's parent enlarged: every scale the world shows can be kept.
constexpr float kMinDocumentScale = 0.1f;
constexpr float kMaxDocumentScale = 1e6f;

struct WorldObject {
    float scale = 3.0f;
    float x = 0, y = 0, z = 0;     // y is the height
    float rotX = 0, rotY = 0, rotZ = 0;  // degrees; only rotY is applied, and only when not facing the camera
    float baseColor[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    Camera* camera = nullptr;      // faced and projected with; not owned
    bool dragPending = false;      // a drag step is due at the next drawing
    int32_t dragX = 0, dragY = 0;  // window pixels, y from the bottom
    float tintColor[3] = {0.7f, 0.7f, 0.7f};  // written by the controller
    int32_t grabX = 0, grabY = 0;  // window pixels, y from the bottom
    bool anchorPending = false;    // the grab anchor is computed at the next drawing
    bool dragRelative = false;     // keep the offset to the grab point, or jump under the pointer
    double anchorX = 0, anchorZ = 0;  // world point under the grab position
    double startX = 0, startZ = 0;    // position when the drag started
    bool facesCamera = false;
    bool animating = false;        // gliding toward the target
    float targetX = 0, targetY = 0, targetZ = 0;
    ObjectKind kind = ObjectKind::Document;
    std::vector<Point3> vertices;
    std::vector<Point3> normals;
    std::vector<TexCoord> texCoords;
    std::vector<ModelTriangle> triangles;
    GLuint modelList = 0;   // compiled model; none (0) for documents
    GLuint texture = 0;     // a document's image
    bool ownsTexture = false;  // holds a share of `texture` (or the whole of one not shared)
    std::string sourcePath;  // the image file a document shows, absolute; empty for the seed's documents
    int page = 0;            // the page shown of a document of pages (a PDF), from 0
    // A document's sides as shares of its size, the longer one 1, so that it
    // shows its image at the image's own proportions; a square is 1 by 1.
    float shapeWidth = 1.0f, shapeHeight = 1.0f;
    // A document of a world still filling in, its overview not yet uploaded:
    // drawn in a neutral tone, square, without a texture.
    bool awaitingOverview = false;
    std::size_t fillInFile = 0;  // its file's place in the fill-in

    WorldObject() = default;
    ~WorldObject();
    WorldObject(const WorldObject&) = delete;
    WorldObject& operator=(const WorldObject&) = delete;

    void initCommon(float x, float y, float z, Camera* camera);
    void initDocument(float x, float y, float z, Camera* camera, GLuint texture, bool ownsTexture);
    void initModel(float x, float y, float z, Camera* camera);
    // The shape of an image of that many pixels; nothing known (0) is square.
    void fitShapeTo(int imageWidth, int imageHeight);

    // The due updates, then the drawing unless it lies wholly out of view.
    void draw();
    // The same inside a pass whose state the drawings share.
    void drawInPass(DrawPass& pass);
    // The pick pass: the glide step only. The pointer-based updates read the
    // matrices and must see the frame's own, so they wait for its drawing.
    void drawForPicking(DrawPass& pass);
    void runPointerUpdates();   // grab anchor, then drag step, when due
    bool mayShow(const ViewVolume& volume) const;
    bool shadowMayShow(const ViewVolume& volume) const;
    float facingAngle() const;  // degrees about +y that turn the front toward the camera

    // Where the ray through window pixel (sx, sy), y from the bottom, meets the
    // horizontal plane at the object's height; false when it heads away.
    bool pointerGroundPoint(int sx, int sy, double& groundX, double& groundZ) const;
    void computeGrabAnchor();
    void applyDrag();
    void stepTowardTarget();
    void drawBody(DrawPass& pass) const;
    void placeAndColour() const;  // pushes the object's matrix and sets its drawn colour

    // The OBJ reader.
    void readModelFile();
    void readModelStream(std::FILE* file);
    void buildModelList() const;

    // The colours it is drawn in (the average of the two): selection and drags
    // tint it, deselection brings its base colour back.
    void setTint(float red, float green, float blue);
    void restoreTint();                                     // the tint back to the base colour
    void setBaseColor(float red, float green, float blue);  // shown untinted
};
