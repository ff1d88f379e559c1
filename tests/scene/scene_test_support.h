// Shared pieces of the scene tests: tiny textures made in GL, documents, and
// the scene drawn the way the frame draws it. Builds no run folder.
#pragma once

#include <GL/gl.h>

#include <functional>

#include "camera/camera.h"
#include "gl_test.h"
#include "scene/scene.h"
#include "scene/world_object.h"

struct Rgb {
    unsigned char r, g, b;
};

// Row 0 is the first row of the image data; nearest filtering, no mipmaps.
GLuint makeTexture(int width, int height, const std::function<Rgb(int column, int row)>& texel);
GLuint solidTexture(Rgb colour);

// A document the caller owns until it hands it to a scene.
WorldObject* newDocument(Camera* camera, float x, float y, float z, GLuint texture = 0, bool ownsTexture = false);

// A drag step that puts the object right under GLUT window position (x, y),
// y from the top, at its next drawing; nothing while it glides.
void placeUnderPointer(WorldObject& object, float x, float y);

struct WindowPoint {
    double x, y, depth;  // bottom-left origin
};
// Through the matrices and viewport current now.
WindowPoint toWindow(double x, double y, double z);

void placeCamera(Camera& camera, float x, float y, float z, float yaw, float pitch);

// A scene with its camera set up as the application sets it.
struct SceneTest : GlTest {
    Camera camera;
    Scene scene{&camera};

    SceneTest();
    // The model-view holds the camera's view and the lights are re-sent, as
    // at the start of the frame's 3D part.
    void applyFrameView();
    // One frame's 3D pass on black: view, lights, back faces as outlines, render.
    // The camera's view stays current afterwards, for toWindow().
    void renderFrame();
};

// The window centre, where the camera's view direction lands.
int centreX();
int centreY();
