// Modifiers as the X server reports them: Ctrl, Alt and Shift held on the
// private display's keyboard while the test window's own GLUT callbacks and
// the controller's keyboard connection feed the controller, as in the program.
// GoogleTest and the fixture before the X headers, whose macros (None, Bool) clash with them.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "scene/message_lines.h"
#include "scene/world_object.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

InteractionController* fed = nullptr;
int events = 0;
std::string lastText;  // what the last key press typed
bool exitIsAFailure = false;  // set while a key must not end the process

void ignoreFrame() {}
void ignoreReshape(int, int) {}

void onMouse(int button, int state, int x, int y) {
    ++events;
    fed->mouseButton(button, state, x, y);
}

// The key events of the window, taken from the controller's keyboard connection in order.
void takeKeys() {
    KeyEvent key;
    while (fed->keyboard.nextKey(key)) {
        ++events;
        if (key.pressed) {
            lastText = key.text;
            fed->keyPressed(key);
        } else {
            fed->keyReleased(key);
        }
    }
}

// A second connection that types and clicks through XTest.
struct Keyboard {
    Display* display = XOpenDisplay(nullptr);
    KeyCode digitThree = 0;

    Keyboard() {
        // As on keyboards whose digits need Shift: a spare key that gives '3' with or without it.
        int low = 0, high = 0, perCode = 0;
        XDisplayKeycodes(display, &low, &high);
        KeySym* map = XGetKeyboardMapping(display, low, high - low + 1, &perCode);
        for (int code = high; code >= low && !digitThree; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i) empty = empty && map[(code - low) * perCode + i] == NoSymbol;
            if (empty) digitThree = static_cast<KeyCode>(code);
        }
        XFree(map);
        KeySym both[2] = {XK_3, XK_3};
        XChangeKeyboardMapping(display, digitThree, 2, both, 1);
        XSync(display, False);
    }
    ~Keyboard() { XCloseDisplay(display); }

    // After a layout change: Xlib updates its keymap from the events that tell of it.
    void readMapping() const {
        XSync(display, False);
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
        }
    }
    void key(KeySym sym, bool down) const { keyCode(XKeysymToKeycode(display, sym), down); }
    void keyCode(KeyCode code, bool down) const {
        XTestFakeKeyEvent(display, code, down, 0);
        XSync(display, False);
    }
    void button(unsigned int button, bool down) const {
        XTestFakeButtonEvent(display, button, down, 0);
        XSync(display, False);
    }
    void moveTo(int x, int y) const {
        XTestFakeMotionEvent(display, -1, x, y, 0);
        XSync(display, False);
    }
};

// Lets GLUT deliver events until one more reached the controller.
bool delivered(int before) {
    for (int i = 0; i < 3000 && events == before; ++i) {
        glutMainLoopEvent();
        takeKeys();
        usleep(1000);
    }
    return events > before;
}

struct RealModifierTest : ControllerTest {
    Keyboard keyboard;

    void SetUp() override {
        ControllerTest::SetUp();
        ASSERT_NE(keyboard.display, nullptr);
        ASSERT_NE(keyboard.digitThree, 0);
        fed = &controller;
        // Only these two callbacks: the application's own reach for objects a test has none of.
        glutDisplayFunc(ignoreFrame);
        glutReshapeFunc(ignoreReshape);
        glutIdleFunc(nullptr);
        glutMotionFunc(nullptr);
        glutPassiveMotionFunc(nullptr);
        glutKeyboardUpFunc(nullptr);
        glutSpecialFunc(nullptr);
        glutSpecialUpFunc(nullptr);
        glutMouseFunc(onMouse);
        glutKeyboardFunc(nullptr);
        keyboard.moveTo(500, 400);
        for (int i = 0; i < 50; ++i) glutMainLoopEvent();
    }
    void TearDown() override {
        glutMouseFunc(nullptr);
        glutKeyboardFunc(nullptr);
        glutKeyboardUpFunc(nullptr);
        fed = nullptr;
    }

    // Holds the modifiers around one press of `press`, checks `during` while it is down.
    void withHeld(const std::vector<KeySym>& held, const std::function<void(bool down)>& press,
                  const std::function<void()>& during) {
        for (KeySym sym : held) keyboard.key(sym, true);
        int before = events;
        press(true);
        ASSERT_TRUE(delivered(before)) << "the press never reached the window";
        during();
        before = events;
        press(false);
        for (auto it = held.rbegin(); it != held.rend(); ++it) keyboard.key(*it, false);
        delivered(before);
    }
};

}  // namespace

TEST_F(RealModifierTest, OnlyCtrlAloneStartsADragAndOnlyAltAloneStoresABookmark) {
    InRunFolder folder;
    WorldObject* page = addDocument(30, 10, 0);
    struct ModifierCase {
        const char* what;
        std::vector<KeySym> held;
        bool mouse;  // a left press, else the digit 3
        bool drags;  // for a press: a drag starts rather than a rubber band
        bool stores; // for the digit: bookmark 3 is stored rather than recalled
    };
    const ModifierCase cases[] = {
        {"Ctrl + left press", {XK_Control_L}, true, true, false},
        {"Ctrl + Shift + left press", {XK_Control_L, XK_Shift_L}, true, false, false},
        {"Alt + Ctrl + left press", {XK_Alt_L, XK_Control_L}, true, false, false},
        {"Alt + 3", {XK_Alt_L}, false, false, true},
        {"Alt + Shift + 3", {XK_Alt_L, XK_Shift_L}, false, false, false},
        {"Shift + 3", {XK_Shift_L}, false, false, false},
    };
    for (const ModifierCase& c : cases) {
        SCOPED_TRACE(c.what);
        controller.dragActive = controller.rubberBandActive = false;
        scene.bookmarks[3].valid = false;
        camera.x = 7;
        if (c.mouse) {
            controller.selected = {page};
            page->tintColor[0] = 1;
            page->tintColor[1] = page->tintColor[2] = 0;
            withHeld(
                c.held, [&](bool down) { keyboard.button(Button1, down); },
                [&] {
                    EXPECT_EQ(controller.dragActive, c.drags);
                    EXPECT_EQ(controller.rubberBandActive, !c.drags);
                    EXPECT_EQ(page->anchorPending, c.drags);
                    // Dragged objects show (0.7, 0.7, 0.5); otherwise the selection stays red.
                    if (c.drags)
                        EXPECT_TRUE(tintIs(*page, 0.7f, 0.7f, 0.5f));
                    else
                        EXPECT_TRUE(tintIs(*page, 1, 0, 0));
                });
            EXPECT_FALSE(controller.dragActive) << "the release ends it";
            page->anchorPending = false;
        } else {
            withHeld(
                c.held, [&](bool down) { keyboard.keyCode(keyboard.digitThree, down); },
                [&] {
                    EXPECT_EQ(scene.bookmarks[3].valid, c.stores);
                    EXPECT_EQ(scene.hudLines[5], c.stores ? "Bookmarked Location: 3" : "Empty Location: 3");
                });
        }
    }
}

// Ctrl+3 types the Escape code on X keymaps; it must not end the world. Escape with exit(0) would pass unseen, so an exit
// during the press is turned into a failing status.
TEST_F(RealModifierTest, CtrlWithThreeArrivesAsTheEscapeCodeAndEndsNothing) {
    std::atexit([] {
        if (exitIsAFailure) std::_Exit(3);
    });
    exitIsAFailure = true;
    withHeld(
        {XK_Control_L}, [&](bool down) { keyboard.key(XK_3, down); },
        [&] { EXPECT_EQ(lastText, "\x1b") << "this keymap gives Ctrl+3 another code; the case shows nothing"; });
    exitIsAFailure = false;
}

// Ctrl+Z undoes and Ctrl+Shift+Z or Ctrl+Y redoes, through the real keys (X
// gives Ctrl with a letter as its control code, Ctrl+Z 26 and Ctrl+Y 25);
// Alt+Z and Shift+Z are no such keys.
TEST_F(RealModifierTest, CtrlZUndoesAndCtrlShiftZOrCtrlYRedoes) {
    controller.toggleSwitch(scene.groundLit, "Toggle Ground Lighting");
    ASSERT_TRUE(scene.groundLit);
    struct HistoryKeyCase {
        const char* what;
        std::vector<KeySym> held;
        KeySym key;
        bool lit;          // the ground's lighting after the key
        const char* line;  // message line 6 after it
    };
    const HistoryKeyCase cases[] = {
        {"Ctrl + z", {XK_Control_L}, XK_z, false, "Undone: Toggle Ground Lighting"},
        {"Ctrl + Shift + z", {XK_Control_L, XK_Shift_L}, XK_z, true, "Redone: Toggle Ground Lighting"},
        {"Ctrl + z again", {XK_Control_L}, XK_z, false, "Undone: Toggle Ground Lighting"},
        {"Ctrl + z with nothing left", {XK_Control_L}, XK_z, false, "Nothing to undo"},
        {"Ctrl + y", {XK_Control_L}, XK_y, true, "Redone: Toggle Ground Lighting"},
        {"Ctrl + y with nothing left", {XK_Control_L}, XK_y, true, "Nothing to redo"},
        {"Alt + z", {XK_Alt_L}, XK_z, true, "Nothing to redo"},
        {"Shift + z", {XK_Shift_L}, XK_z, true, "Nothing to redo"},
    };
    for (const HistoryKeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        withHeld(
            c.held, [&](bool down) { keyboard.key(c.key, down); },
            [&] {
                EXPECT_EQ(scene.groundLit, c.lit);
                EXPECT_EQ(scene.hudLines[kHistoryLine], c.line);
            });
    }
}

// What keys type, as the find line will take it: a dead key composes with the next letter, a
// letter beyond Latin-1 or of another script comes whole in UTF-8, the key still meaning its
// binding (the digit it carries, the US letter of its place). Each layout is switched to while
// the keyboard listens, so its mapping is re-read on the way.
TEST_F(RealModifierTest, KeysTypeTheirTextInUtf8WithDeadKeysComposed) {
    struct Stroke {
        KeySym sym;
        bool shift;
    };
    struct TextCase {
        const char* layout;
        std::vector<Stroke> strokes;
        const char* text;
        int firstBinding;  // of the first key pressed
    };
    const TextCase cases[] = {
        {"de", {{XK_dead_acute, false}, {XK_e, false}}, "\xc3\xa9", kNoBinding},                      // é
        {"de", {{XK_d, true}, {XK_udiaeresis, false}, {XK_n, false}, {XK_e, false}}, "D\xc3\xbcne", 'd'},  // Düne
        {"cz", {{XK_ecaron, false}, {XK_scaron, false}}, "\xc4\x9b\xc5\xa1", '2'},                   // ěš
        {"ru", {{XK_Cyrillic_te, false}, {XK_Cyrillic_a, false}}, "\xd1\x82\xd0\xb0", 'n'},          // та
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string command = std::string("setxkbmap ") + c.layout;
        ASSERT_EQ(std::system(command.c_str()), 0);
        keyboard.readMapping();
        std::string typed;
        int firstBinding = -1;
        for (const Stroke& stroke : c.strokes) {
            if (stroke.shift) keyboard.key(XK_Shift_L, true);
            keyboard.key(stroke.sym, true);
            keyboard.key(stroke.sym, false);
            if (stroke.shift) keyboard.key(XK_Shift_L, false);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (typed != c.text && std::chrono::steady_clock::now() < deadline) {
            glutMainLoopEvent();
            KeyEvent key;
            while (controller.keyboard.nextKey(key)) {
                if (key.pressed && key.keycode != 0 && !IsModifierKey(key.keysym) && firstBinding < 0)
                    firstBinding = key.binding;
                typed += key.text;
            }
            usleep(1000);
        }
        EXPECT_EQ(typed, c.text);
        EXPECT_EQ(firstBinding, c.firstBinding);
    }
    ASSERT_EQ(std::system("setxkbmap us"), 0);
}
