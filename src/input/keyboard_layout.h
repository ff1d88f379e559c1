// KeyboardLayout: the keyboard mapping of the moment, read from the X server,
// and what each key means under it to the bindings: a key's digit, its
// letter on a non-Latin layout, the brackets where the layout types none.
// It reads no events; KeyboardState hands it each event's keycode and state.
#pragma once

// Xlib's records, declared here so that includers do not get its macros.
struct _XDisplay;
struct _XkbDesc;

struct KeyMeaning {
    unsigned long keysym = 0;  // at the state's level and group; 0 for none
    int binding = 0;           // see key_event.h
};

struct KeyboardLayout {
    _XkbDesc* keymap = nullptr;  // owned; null until loaded
    unsigned altMask = 0;        // the modifier bit of the left Alt
    int latinGroup = -1;         // the first group whose letter keys type Latin letters; -1 for none
    bool typesBracket[4][2] = {};  // [group][0 for '[', 1 for ']']: some key of the group types it

    KeyboardLayout() = default;
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // (Re)reads the mapping; false when the server gives none.
    bool load(_XDisplay* display);
    // The key's meaning with the modifiers and group of an event's `state`.
    KeyMeaning meaning(unsigned keycode, unsigned state) const;
    // GLUT_ACTIVE_* bits of Shift, Ctrl and the left Alt in an event's state.
    int modifiersOf(unsigned state) const;

    int digitOnLevels(unsigned keycode) const;   // on any level of any group; -1 for none
    int digitOfPosition(unsigned keycode) const; // top row and keypad, by the key's place; -1 for others
    char usCharacterOfPosition(unsigned keycode) const;  // the US layout's letter or bracket there; 0 for none
    unsigned long symbolAt(unsigned keycode, int group, int level) const;
};
