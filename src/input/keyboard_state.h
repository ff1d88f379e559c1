// KeyboardState: the keyboard as the X server reports it, on a connection of
// its own that selects the key events of GLUT's window. Each event becomes a
// KeyEvent when it happened, from its own keycode, modifiers and group, with
// the text it types through the desktop's input method (dead keys and
// compose included). GLUT's key callbacks are only a sign that events wait:
// GLUT drops keys outside Latin-1, and answers queries for the moment it is
// asked rather than for the event.
#pragma once

#include <bitset>
#include <deque>

#include "input/key_event.h"
#include "input/keyboard_layout.h"

// Xlib's records, declared here so that includers do not get its macros.
struct _XDisplay;
struct _XIM;
struct _XIC;

// A press the input method took: if it hands the event back, the press has
// been bound already and only its text is new.
struct TakenKey {
    int type;
    unsigned keycode;
    unsigned long time;
};

struct KeyboardState {
    _XDisplay* display = nullptr;  // own connection to GLUT's display; null when there is none
    bool opened = false;           // tried once; a failed open is not tried again
    unsigned long window = 0;      // GLUT's window whose key events come here; 0 before listen()
    _XIM* inputMethod = nullptr;
    _XIC* inputContext = nullptr;
    int xkbEventType = -1;         // XKB's event code on this connection: a mapping changed
    KeyboardLayout layout;         // the mapping of the moment, re-read when it changes
    std::bitset<256> down;         // keycodes pressed and not yet released, as the events told
    std::deque<TakenKey> taken;    // the last presses the input method took
    std::deque<KeyEvent> released; // releases owed for keys held when the window lost the focus

    KeyboardState() = default;
    ~KeyboardState();
    KeyboardState(const KeyboardState&) = delete;
    KeyboardState& operator=(const KeyboardState&) = delete;

    // Starts taking the key events of the window current in GLUT's GL
    // context; false when there is no display or no such window.
    bool listen();
    // The next key event waiting, in the order X reported them; false when
    // none waits. Mapping changes met on the way are applied in order.
    bool nextKey(KeyEvent& key);

    // Of Shift, Ctrl and Alt, the GLUT_ACTIVE_* bits of those held in the
    // mouse event being handled; lock keys never count. 0 outside an input callback.
    int heldModifiers();

    _XDisplay* connection();
    void openInputMethod();
    void releaseHeldKeys();
};
