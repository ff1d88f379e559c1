#include "input/keyboard_state.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <vector>

namespace {

const int kModifierBits = GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT;

// The digit a keysym stands for, top row or keypad; -1 for none.
int digitOf(KeySym sym) {
    if (sym >= XK_0 && sym <= XK_9) return static_cast<int>(sym - XK_0);
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<int>(sym - XK_KP_0);
    return -1;
}

// The character a keysym types without Ctrl (Latin-1 and the keypad's digits); -1 for none.
int characterOf(KeySym sym) {
    if (sym >= 0x20 && sym <= 0xff) return static_cast<int>(sym);
    int digit = digitOf(sym);
    return digit >= 0 ? '0' + digit : -1;
}

// What Xlib turns a character into while Ctrl is held: letters and symbols
// to control codes, and 2 to 8 of the top row to 0 and 27 to 31 and 127.
int withCtrl(int c) {
    if ((c >= '@' && c < 0x7f) || c == ' ') return c & 0x1f;
    if (c == '2') return 0;
    if (c >= '3' && c <= '7') return c - ('3' - 27);
    if (c == '8') return 0x7f;
    if (c == '/') return '_' & 0x1f;
    return c;
}

// Every keysym on every level of the key, in the server's mapping of this moment.
std::vector<KeySym> levelsOf(Display* display, KeyCode code) {
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, code, 1, &perCode);
    std::vector<KeySym> levels;
    if (!map) return levels;
    for (int i = 0; i < perCode; ++i)
        if (map[i] != NoSymbol) levels.push_back(map[i]);
    XFree(map);
    return levels;
}

std::vector<KeyCode> keysDown(Display* display) {
    char keys[32];
    XQueryKeymap(display, keys);
    std::vector<KeyCode> down;
    for (int code = 8; code < 256; ++code)
        if (keys[code >> 3] & (1 << (code & 7))) down.push_back(static_cast<KeyCode>(code));
    return down;
}

}  // namespace

KeyboardState::~KeyboardState() {
    if (display) XCloseDisplay(display);
}

// GLUT's own connection names the display it drew on (a -display argument included).
Display* KeyboardState::connection() {
    if (!opened) {
        opened = true;
        Display* glut = glXGetCurrentDisplay();
        if (glut) display = XOpenDisplay(DisplayString(glut));
    }
    return display;
}

void KeyboardState::reportRepeatsAsPresses() {
    // GLUT's connection is the one the key events come on; the setting is per connection.
    Display* glut = glXGetCurrentDisplay();
    Bool supported = False;
    if (glut) XkbSetDetectableAutoRepeat(glut, True, &supported);
}

// CapsLock and ShiftLock reach GLUT as Shift: with a lock on, Shift counts
// only if a Shift key is down.
int KeyboardState::heldModifiers() {
    int reported = glutGetModifiers();
    if (reported < 0) return 0;
    int held = reported & kModifierBits;
    if (!(held & GLUT_ACTIVE_SHIFT) || !connection()) return held;
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return held;
    bool locked = state.locked_mods & LockMask;
    bool shiftDown = (state.base_mods | state.latched_mods) & ShiftMask;
    if (locked && !shiftDown) held &= ~GLUT_ACTIVE_SHIFT;
    return held;
}

// The key down that carries a digit and could have typed `key`, on any level,
// with or without Ctrl: so Shift's symbols, Ctrl's control codes and layouts
// whose digits need Shift all lead back to the digit on the key.
int KeyboardState::digitOfKey(unsigned char key) {
    if (key >= '0' && key <= '9') return key - '0';
    if (!connection()) return -1;
    for (KeyCode code : keysDown(display)) {
        std::vector<KeySym> levels = levelsOf(display, code);
        int digit = -1;
        for (KeySym sym : levels)
            if (digit < 0) digit = digitOf(sym);
        if (digit < 0) continue;
        for (KeySym sym : levels) {
            // CapsLock types a level's letter in its other case (é as É).
            KeySym lower = sym, upper = sym;
            XConvertCase(sym, &lower, &upper);
            for (KeySym form : {sym, lower, upper}) {
                int c = characterOf(form);
                if (c >= 0 && (c == key || withCtrl(c) == key)) return digit;
            }
        }
    }
    return -1;
}

bool KeyboardState::keyDown(unsigned long keysym) {
    if (!connection()) return false;
    for (KeyCode code : keysDown(display))
        for (KeySym sym : levelsOf(display, code))
            if (sym == keysym) return true;
    return false;
}
