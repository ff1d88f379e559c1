// Real user input on the private display through XTest: pointer, buttons, keys with modifiers.
// Screen pixels, top-left origin (as GLUT's mouse callbacks see them); it never waits for a reaction.
#pragma once

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <chrono>
#include <vector>

namespace e2e {

enum MouseButton : unsigned int { LeftButton = 1, MiddleButton = 2, RightButton = 3 };

// Keys held down around an action, e.g. {XK_Control_L} or {XK_Alt_L, XK_Shift_L}.
using Modifiers = std::vector<KeySym>;

struct XInput {
    Display* display = nullptr;
    // Between events, so a program that polls between (slow) frames sees each one on its own.
    std::chrono::milliseconds gap = std::chrono::milliseconds(50);

    void moveTo(int x, int y) const;
    // Moves the pointer from wherever it is, as a mouse does: after a warp, from the warp's target.
    void moveBy(int dx, int dy) const;
    void press(MouseButton button) const;
    void release(MouseButton button) const;
    void click(int x, int y, MouseButton button = LeftButton, const Modifiers& held = {}) const;
    // Press at the start, `steps` moves along the straight line, release at the end.
    void drag(int fromX, int fromY, int toX, int toY, MouseButton button = LeftButton,
              const Modifiers& held = {}, int steps = 8) const;
    // Throws std::runtime_error when the keysym is not on the display's keyboard map.
    void pressKey(KeySym key) const;
    void releaseKey(KeySym key) const;
    // Holds `held` (in order), taps `key`, lets go in reverse order. Keysyms that need Shift on this
    // keymap (XK_A, XK_exclam) get it added.
    void tapKey(KeySym key, const Modifiers& held = {}) const;
    void pressAll(const Modifiers& held) const;
    void releaseAll(const Modifiers& held) const;
};

}  // namespace e2e
