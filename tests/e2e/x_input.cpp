/*
 * Sends pointer and keyboard events to the X server through the XTest extension. Each single event
 * is followed by XSync, which waits until the server has processed it, and by a pause of `gap`.
 * click, drag and tapKey are built from these single events, with modifiers pressed around them.
 */
#include "x_input.h"

#include "polling.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace e2e {

namespace {

KeyCode keycodeOf(Display* display, KeySym key) {
    KeyCode code = XKeysymToKeycode(display, key);
    // Code 0 means that the current keyboard mapping has no such key. Throwing stops the scenario
    // here, with the keysym's name or, if it has none, its number.
    if (code == 0) {
        const char* name = XKeysymToString(key);
        throw std::runtime_error(std::string("no key for keysym ") + (name ? name : std::to_string(key)));
    }
    return code;
}

// A keysym only on the shifted level of its key (capitals, punctuation) needs Shift held.
bool needsShift(Display* display, KeySym key) {
    KeyCode code = keycodeOf(display, key);
    // Compares the first two levels of the first layout group: XK_A sits on level 1 above XK_a, so
    // it needs Shift, while XK_a and XK_Escape do not.
    return XkbKeycodeToKeysym(display, code, 0, 0) != key && XkbKeycodeToKeysym(display, code, 0, 1) == key;
}

}  // namespace

void XInput::moveTo(int x, int y) const {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    pause(gap);
}

void XInput::moveBy(int dx, int dy) const {
    XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
    XSync(display, False);
    pause(gap);
}

void XInput::press(MouseButton button) const {
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
    pause(gap);
}

void XInput::release(MouseButton button) const {
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
    pause(gap);
}

void XInput::click(int x, int y, MouseButton button, const Modifiers& held) const {
    moveTo(x, y);
    pressAll(held);
    press(button);
    release(button);
    releaseAll(held);
}

void XInput::drag(int fromX, int fromY, int toX, int toY, MouseButton button, const Modifiers& held,
                  int steps) const {
    moveTo(fromX, fromY);
    pressAll(held);
    press(button);
    for (int i = 1; i <= steps; ++i)
        moveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    release(button);
    releaseAll(held);
}

void XInput::pressKey(KeySym key) const {
    XTestFakeKeyEvent(display, keycodeOf(display, key), True, CurrentTime);
    XSync(display, False);
    pause(gap);
}

void XInput::releaseKey(KeySym key) const {
    XTestFakeKeyEvent(display, keycodeOf(display, key), False, CurrentTime);
    XSync(display, False);
    pause(gap);
}

void XInput::tapKey(KeySym key, const Modifiers& held) const {
    Modifiers all = held;
    bool shiftHeld = std::find(held.begin(), held.end(), XK_Shift_L) != held.end();
    // Shift is added only if the caller does not hold it already, so it is not pressed and
    // released twice. Only the left Shift is looked for.
    if (!shiftHeld && needsShift(display, key)) all.push_back(XK_Shift_L);
    pressAll(all);
    pressKey(key);
    releaseKey(key);
    releaseAll(all);
}

void XInput::pressAll(const Modifiers& held) const {
    for (KeySym key : held) pressKey(key);
}

void XInput::releaseAll(const Modifiers& held) const {
    // Releases in reverse order, so the modifier pressed last comes up first.
    for (auto key = held.rbegin(); key != held.rend(); ++key) releaseKey(*key);
}

}  // namespace e2e
