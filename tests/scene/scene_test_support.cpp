/*
 * Builds small textures and documents for the scene tests, sets the camera, and draws a frame's 3D
 * pass the way the tests read it back. The helpers work on the current GL context and its state,
 * so their order matters: the view has to be applied before light positions are sent or points are
 * projected. The fixture's constructor sets only camera values; GL is first touched when a test
 * calls a helper.
 */
#include "scene_test_support.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <vector>

#include "app/light_rig.h"

GLuint makeTexture(int width, int height, const std::function<Rgb(int column, int row)>& texel) {
    std::vector<unsigned char> data;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            Rgb colour = texel(column, row);
            data.insert(data.end(), {colour.r, colour.g, colour.b});
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are packed without padding. A row of two RGB texels is 6 bytes, and the default
    // alignment of 4 would make GL step 8 bytes per row and read past the data.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and would not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, data.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

GLuint solidTexture(Rgb colour) {
    return makeTexture(2, 2, [colour](int, int) { return colour; });
}

WorldObject* newDocument(Camera* camera, float x, float y, float z, GLuint texture, bool ownsTexture) {
    auto* document = new WorldObject;
    document->initDocument(x, y, z, camera, texture, ownsTexture);
    return document;
}

void placeUnderPointer(WorldObject& object, float x, float y) {
    if (object.animating) return;
    object.dragX = static_cast<int32_t>(x);
    // Drag positions count from the bottom of the window: in a window 768 high, a y of 200 from
    // the top becomes 568. The fraction is cut off, not rounded.
    object.dragY = static_cast<int32_t>(static_cast<float>(glutGet(GLUT_WINDOW_HEIGHT)) - y);
    object.dragRelative = false;
    object.dragPending = true;
}

WindowPoint toWindow(double x, double y, double z) {
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    WindowPoint point{0, 0, 0};
    gluProject(x, y, z, modelView, projection, viewport, &point.x, &point.y, &point.depth);
    return point;
}

void placeCamera(Camera& camera, float x, float y, float z, float yaw, float pitch) {
    camera.x = x;
    camera.y = y;
    camera.z = z;
    camera.yaw = yaw;
    camera.pitch = pitch;
}

SceneTest::SceneTest() {
    camera.fieldOfView = 45;
    camera.turnSpeed = 0.05f;
}

void SceneTest::applyFrameView() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera.applyView();
    // GL transforms a light position by the model-view matrix current when it is sent, so this has
    // to follow applyView.
    LightRig().sendPositions();
}

void SceneTest::renderFrame() {
    clearTo(0, 0, 0);
    applyFrameView();
    glPolygonMode(GL_BACK, GL_LINE);
    scene.render();
    // The polygon mode is lasting GL state, so it is put back for whatever draws next.
    glPolygonMode(GL_BACK, GL_FILL);
}

int centreX() { return GlTest::windowWidth() / 2; }
int centreY() { return GlTest::windowHeight() / 2; }
