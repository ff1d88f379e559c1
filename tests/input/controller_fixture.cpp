/*
 * Plays the application's loop by hand for the controller tests: input goes straight into the
 * handlers, renderFrame draws and serves a pending pick, and a tick acts on what was queued. A
 * right click therefore needs a frame and then a tick before its menu exists, while selectByTick
 * queues the results itself and needs no frame. Screen points count y downwards, OpenGL and the
 * menus upwards, and the helpers here flip between the two.
 */
#include "controller_fixture.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "menus/radial_menu.h"
#include "scene/collection.h"
#include "scene/world_object.h"

void ControllerTest::SetUp() {
    GlTest::SetUp();
    camera.x = 0;
    camera.y = 10;
    camera.z = 0;
    camera.yaw = 0;
    camera.pitch = 0;
    camera.fieldOfView = 45;  // as the application sets it
    lights.apply();
}

namespace {

// Shared by renderFrame and screenOf, which must agree on viewport, projection and camera, or a
// computed click would miss what was drawn. It leaves GL_MODELVIEW current, on which screenOf's
// closing glLoadIdentity relies.
void applyFrameMatrices(const Camera& camera) {
    int w = GlTest::windowWidth();
    int h = GlTest::windowHeight();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, static_cast<double>(w) / h, 1, 100000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    camera.applyView();
}

}  // namespace

void ControllerTest::renderFrame() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    applyFrameMatrices(camera);
    // OpenGL transforms a light's position by the modelview matrix current when it is given, so
    // this has to follow the camera's view.
    lights.sendPositions();
    glPolygonMode(GL_BACK, GL_LINE);
    scene.render();
    glPolygonMode(GL_BACK, GL_FILL);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    scene.drawOverlay();
}

void ControllerTest::ticks(int count) {
    for (int i = 0; i < count; ++i) controller.tick();
}

WorldObject* ControllerTest::addDocument(float x, float y, float z) {
    WorldObject* object = new WorldObject();
    object->initDocument(x, y, z, &camera, 0, false);
    scene.addObject(object);
    return object;
}

ScreenPoint ControllerTest::screenOf(float x, float y, float z) {
    applyFrameMatrices(camera);
    GLdouble modelView[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx, wy, wz;
    gluProject(x, y, z, modelView, projection, viewport, &wx, &wy, &wz);
    glLoadIdentity();
    // gluProject counts y up from the bottom edge: in a window 600 high, a wy of 400 becomes 200.
    return {static_cast<int>(std::lround(wx)), windowHeight() - static_cast<int>(std::lround(wy))};
}

ScreenPoint ControllerTest::screenOf(const WorldObject& object) { return screenOf(object.x, object.y, object.z); }

ScreenPoint ControllerTest::centre() { return {windowWidth() / 2, windowHeight() / 2}; }

void ControllerTest::leftClick(ScreenPoint press, ScreenPoint release) {
    controller.mouseButton(LeftButton, ButtonDown, press.x, press.y);
    controller.mouseButton(LeftButton, ButtonUp, release.x, release.y);
}

void ControllerTest::rightClick(ScreenPoint at) {
    controller.mouseButton(RightButton, ButtonDown, at.x, at.y);
    controller.mouseButton(RightButton, ButtonUp, at.x, at.y);
}

void ControllerTest::selectByTick(std::initializer_list<WorldObject*> objects) {
    // Takes the place of a frame's pick: the results go behind any still queued, and the flag
    // makes the next tick turn them into the selection.
    for (WorldObject* object : objects) scene.pickResults.push_back(object);
    controller.selectionPending = true;
    controller.tick();
}

Collection* ControllerTest::addControllerCollection(WorldObject* parent) {
    Collection* collection = new Collection(parent);
    // Both lists need the collection: the scene's for drawing, the controller's for finding it
    // from its parent.
    scene.registerCollection(collection);
    controller.collections.push_back(collection);
    return collection;
}

ScreenPoint ControllerTest::itemPosition(const RadialMenu& menu, int id) {
    for (const RadialMenuItem* item : menu.items) {
        if (item->id != id) continue;
        // The sum is in the menu's upward y; offsetX and offsetY are the shift that keeps a ring
        // on the screen.
        int up = static_cast<int>(menu.centerY + menu.offsetY + item->y);
        return {static_cast<int>(menu.centerX + menu.offsetX + item->x), windowHeight() - up};
    }
    ADD_FAILURE() << "no item " << id << " in " << menu.name;
    // Far outside the window, so that a press there hits no item after the failure is reported.
    return {-1000, -1000};
}

bool ControllerTest::isOpen(const RadialMenu* menu) const {
    return std::find(scene.openMenus.begin(), scene.openMenus.end(), menu) != scene.openMenus.end();
}

InRunFolder::InRunFolder() {
    char here[4096];
    // If getcwd fails, "." makes the destructor's chdir stay where it is.
    saved = getcwd(here, sizeof here) ? here : ".";
    EXPECT_EQ(chdir(ORRELAN_WORLD_DATA), 0);
}

InRunFolder::~InRunFolder() { EXPECT_EQ(chdir(saved.c_str()), 0); }

::testing::AssertionResult tintIs(const WorldObject& object, float red, float green, float blue) {
    const float* t = object.tintColor;
    if (t[0] == red && t[1] == green && t[2] == blue) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "tint (" << t[0] << ", " << t[1] << ", " << t[2] << ") is not (" << red
                                         << ", " << green << ", " << blue << ")";
}

KeyEvent ControllerTest::keyEvent(int binding, bool pressed, int modifiers) {
    KeyEvent key;
    key.pressed = pressed;
    // The remainder is 0 to 247, so the code fits keysDown's 256 bits: 'n' is 110 and gets 118.
    // Bindings 248 apart would share a code.
    key.keycode = static_cast<unsigned>(binding % 248 + 8);  // X's keycodes run from 8 to 255
    key.binding = binding;
    key.modifiers = modifiers;
    // Read before the next line updates the bit; the other way round, a first press would already
    // count as a repeat.
    key.repeat = pressed && keysDown.test(key.keycode);
    keysDown.set(key.keycode, pressed);
    return key;
}

void ControllerTest::pressKey(int binding, int modifiers) { controller.keyPressed(keyEvent(binding, true, modifiers)); }

void ControllerTest::releaseKey(int binding) { controller.keyReleased(keyEvent(binding, false)); }

void ControllerTest::tapKey(int binding, int modifiers) {
    pressKey(binding, modifiers);
    releaseKey(binding);
}
