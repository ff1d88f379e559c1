// KeyEvent: one key press or release as the program understands it, worked
// out once where X reports it (see KeyboardState). It says which key it was,
// what that key means to the bindings on the layout of the moment, the
// modifiers and group the event itself carried, and the text it types.
#pragma once

#include <string>

// A binding is one number: the ASCII character the key stands for ('a' to
// 'z' always lower case, '0' to '9' for a key that carries a digit, '[',
// ']', '/', ...), a control key's code (Escape, Delete, Enter, Tab,
// BackSpace), or a special key as specialKey(GLUT_KEY_...).
constexpr int kNoBinding = 0;
constexpr int kBindingBackSpace = 8;
constexpr int kBindingTab = 9;
constexpr int kBindingEnter = 13;
constexpr int kBindingEscape = 27;
constexpr int kBindingDelete = 127;
constexpr int kSpecialKeyBase = 0x100;
constexpr int specialKey(int glutKey) { return kSpecialKeyBase + glutKey; }
constexpr bool isSpecialKey(int binding) { return binding >= kSpecialKeyBase; }
// 0 to 9 for a digit binding, -1 for any other.
constexpr int digitOfBinding(int binding) { return binding >= '0' && binding <= '9' ? binding - '0' : -1; }

struct KeyEvent {
    bool pressed = true;
    bool repeat = false;        // a press of a key already down: X's auto-repeat
    unsigned keycode = 0;       // the physical key; 0 for text an input method composed
    unsigned long keysym = 0;   // what the key gives at the event's level and group
    int binding = kNoBinding;
    int modifiers = 0;          // GLUT_ACTIVE_SHIFT/CTRL/ALT held with it; locks and AltGr never count
    int group = 0;              // the layout group it was typed in, 0 the first
    std::string text;           // UTF-8 typed by a press, control characters included; empty for releases
    unsigned long time = 0;     // the X server's milliseconds
};
