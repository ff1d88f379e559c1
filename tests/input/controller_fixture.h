// ControllerTest: one controller on a real scene, camera and context in the
// test window, with frames drawn as the application draws them. It feeds the
// handlers and the tick directly; real X input is left to the end-to-end tests.
#pragma once

#include <bitset>
#include <initializer_list>
#include <string>

#include "app/light_rig.h"
#include "camera/camera.h"
#include "gl_test.h"
#include "input/interaction_controller.h"
#include "scene/scene.h"
#include "scene/world_context.h"

struct Collection;
struct RadialMenu;
struct WorldObject;

struct ScreenPoint {
    int x, y;  // GLUT window pixels, y down
};

struct ControllerTest : GlTest {
    // Declared in this order so the controller goes first: it releases its
    // menu from the scene, and the scene frees the objects last.
    Camera camera;
    LightRig lights;
    Scene scene{&camera};
    WorldContext context{&scene, &camera};
    InteractionController controller{&context};

    // Level at (0, 10, 0), looking along +x: (30, 10, 0) is the window centre.
    void SetUp() override;

    // Clear, camera view, lights, the scene's 3D pass and its overlay, under
    // the application's projection; serves a pending pick.
    void renderFrame();
    void ticks(int count);

    WorldObject* addDocument(float x, float y, float z);
    ScreenPoint screenOf(float x, float y, float z);
    ScreenPoint screenOf(const WorldObject& object);
    ScreenPoint centre();

    // Key events as the keyboard hands them over, one key per binding (see key_event.h): a press
    // of a key already down is a held key's repeat.
    std::bitset<256> keysDown;
    KeyEvent keyEvent(int binding, bool pressed, int modifiers = 0);
    void pressKey(int binding, int modifiers = 0);
    void releaseKey(int binding);
    void tapKey(int binding, int modifiers = 0);
    void leftClick(ScreenPoint press, ScreenPoint release);
    void rightClick(ScreenPoint at);
    // The selection the controller makes from queued pick results.
    void selectByTick(std::initializer_list<WorldObject*> objects);
    // A collection made as the n key makes one, with its parent already placed.
    Collection* addControllerCollection(WorldObject* parent);
    // Where a left press hits the ring item with this id of the menu.
    ScreenPoint itemPosition(const RadialMenu& menu, int id);
    bool isOpen(const RadialMenu* menu) const;
};

// Documents load "images/doc2.jpg" relative to the working directory.
struct InRunFolder {
    std::string saved;
    InRunFolder();
    ~InRunFolder();
};

::testing::AssertionResult tintIs(const WorldObject& object, float red, float green, float blue);
