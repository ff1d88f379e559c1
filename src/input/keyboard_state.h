// KeyboardState: what the keyboard really holds, read from the X server on a
// connection of its own. GLUT hands over only the character a key produced
// and modifier bits that count the lock keys as modifiers (CapsLock as Shift,
// NumLock as a fourth bit); the keys themselves and the real Shift come from here.
#pragma once

// Xlib's display record, declared here so that includers do not get its macros.
struct _XDisplay;

struct KeyboardState {
    _XDisplay* display = nullptr;  // own connection to GLUT's display; null when there is none
    bool opened = false;         // tried once; a failed open is not tried again

    KeyboardState() = default;
    ~KeyboardState();
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;

    // Of Shift, Ctrl and Alt, the GLUT_ACTIVE_* bits of those held in the
    // event being handled; lock keys never count. 0 outside an input callback.
    int heldModifiers();
    // 0 to 9: the digit the key that produced `key` carries on any of its
    // levels (top row or keypad, any layout); -1 when that key carries none.
    int digitOfKey(unsigned char key);
    // The key with this keysym (on any level of any key) is down now.
    bool keyDown(unsigned long keysym);

    // Repeats of a held key arrive as presses without releases between them.
    void reportRepeatsAsPresses();

    _XDisplay* connection();
};
