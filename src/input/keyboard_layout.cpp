#include "input/keyboard_layout.h"

#include <GL/glut.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>

#include "input/key_event.h"

namespace {

// The digit a keysym stands for, top row or keypad; -1 for none.
int digitOf(KeySym sym) {
    if (sym >= XK_0 && sym <= XK_9) return static_cast<int>(sym - XK_0);
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<int>(sym - XK_KP_0);
    return -1;
}

// 'a' to 'z' for a Latin letter key of either case; 0 for any other.
char latinLetterOf(KeySym sym) {
    KeySym lower = sym, upper = sym;
    XConvertCase(sym, &lower, &upper);
    return lower >= XK_a && lower <= XK_z ? static_cast<char>(lower) : 0;
}

bool inRange(unsigned long value, unsigned long low, unsigned long high) { return value >= low && value <= high; }

// A letter of a script other than Latin: the legacy keysym sets of Kana,
// Arabic, Cyrillic, Greek, Hebrew, Thai and Hangul, and Unicode keysyms
// outside the Latin, punctuation and symbol blocks.
bool isNonLatinLetter(KeySym sym) {
    if (sym < 0x1000) {
        if (sym == XK_numerosign) return false;
        return inRange(sym, 0x4a1, 0x4df) || inRange(sym, 0x5c1, 0x5f2) || inRange(sym, 0x6a1, 0x6ff) ||
               inRange(sym, 0x7a1, 0x7f9) || inRange(sym, 0xce0, 0xcfa) || inRange(sym, 0xda1, 0xdf9) ||
               inRange(sym, 0xea1, 0xefa);
    }
    if ((sym & 0xff000000) != 0x01000000) return false;
    unsigned long u = sym & 0x00ffffff;
    if (u < 0x370) return false;  // Latin, IPA, spacing and combining marks
    const unsigned long latinOrSymbols[][2] = {{0x1d00, 0x1eff}, {0x2000, 0x2bff}, {0x2c60, 0x2c7f},
                                               {0x2e00, 0x2e7f}, {0x3000, 0x303f}, {0xa720, 0xa7ff},
                                               {0xab30, 0xab6f}, {0xfb00, 0xfb06}, {0xfe00, 0xfe6f},
                                               {0xff00, 0xffef}};
    for (const auto& block : latinOrSymbols)
        if (inRange(u, block[0], block[1])) return false;
    return true;
}

// Keys the bindings name by what they are, not by what they type.
int specialBindingOf(KeySym sym) {
    switch (sym) {
        case XK_Escape: return kBindingEscape;
        case XK_Delete:
        case XK_KP_Delete: return kBindingDelete;
        case XK_Return:
        case XK_KP_Enter: return kBindingEnter;
        case XK_Tab:
        case XK_ISO_Left_Tab:
        case XK_KP_Tab: return kBindingTab;
        case XK_BackSpace: return kBindingBackSpace;
        case XK_space:
        case XK_KP_Space: return ' ';
        case XK_Left: return specialKey(GLUT_KEY_LEFT);
        case XK_Up: return specialKey(GLUT_KEY_UP);
        case XK_Right: return specialKey(GLUT_KEY_RIGHT);
        case XK_Down: return specialKey(GLUT_KEY_DOWN);
        case XK_Prior: return specialKey(GLUT_KEY_PAGE_UP);
        case XK_Next: return specialKey(GLUT_KEY_PAGE_DOWN);
        case XK_Home: return specialKey(GLUT_KEY_HOME);
        case XK_End: return specialKey(GLUT_KEY_END);
        case XK_Insert: return specialKey(GLUT_KEY_INSERT);
        default: break;
    }
    if (sym >= XK_F1 && sym <= XK_F12) return specialKey(GLUT_KEY_F1 + static_cast<int>(sym - XK_F1));
    return 0;
}

// The ASCII character a keysym types, the keypad's included; 0 for none.
int asciiOf(KeySym sym) {
    if (sym >= 0x20 && sym < 0x7f) return static_cast<int>(sym);
    if (inRange(sym, XK_KP_Multiply, XK_KP_9) || sym == XK_KP_Equal) return static_cast<int>(sym - 0xff80);
    return 0;
}

// The US layout's characters at the key positions the bindings fall back on.
struct Position {
    const char* name;  // XKB's key name
    char character;
};
const Position kUsPositions[] = {
    {"AD01", 'q'}, {"AD02", 'w'}, {"AD03", 'e'}, {"AD04", 'r'}, {"AD05", 't'}, {"AD06", 'y'}, {"AD07", 'u'},
    {"AD08", 'i'}, {"AD09", 'o'}, {"AD10", 'p'}, {"AD11", '['}, {"AD12", ']'}, {"AC01", 'a'}, {"AC02", 's'},
    {"AC03", 'd'}, {"AC04", 'f'}, {"AC05", 'g'}, {"AC06", 'h'}, {"AC07", 'j'}, {"AC08", 'k'}, {"AC09", 'l'},
    {"AB01", 'z'}, {"AB02", 'x'}, {"AB03", 'c'}, {"AB04", 'v'}, {"AB05", 'b'}, {"AB06", 'n'}, {"AB07", 'm'},
    {"AE01", '1'}, {"AE02", '2'}, {"AE03", '3'}, {"AE04", '4'}, {"AE05", '5'}, {"AE06", '6'}, {"AE07", '7'},
    {"AE08", '8'}, {"AE09", '9'}, {"AE10", '0'}, {"KP0", '0'},  {"KP1", '1'},  {"KP2", '2'},  {"KP3", '3'},
    {"KP4", '4'},  {"KP5", '5'},  {"KP6", '6'},  {"KP7", '7'},  {"KP8", '8'},  {"KP9", '9'},
};

// The US character at the key's position; 0 for a key not in the table.
char usCharacterAt(const XkbDescRec* keymap, unsigned keycode) {
    if (!keymap || !keymap->names || !keymap->names->keys || keycode < keymap->min_key_code ||
        keycode > keymap->max_key_code)
        return 0;
    const char* name = keymap->names->keys[keycode].name;  // XkbKeyNameLength bytes, not terminated
    for (const Position& position : kUsPositions)
        if (std::strncmp(name, position.name, XkbKeyNameLength) == 0) return position.character;
    return 0;
}

bool isDigitCharacter(char c) { return c >= '0' && c <= '9'; }

}  // namespace

KeyboardLayout::~KeyboardLayout() {
    if (keymap) XkbFreeKeyboard(keymap, 0, True);
}

bool KeyboardLayout::load(Display* display) {
    if (keymap) XkbFreeKeyboard(keymap, 0, True);
    keymap = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    if (!keymap) return false;
    XkbGetNames(display, XkbKeyNamesMask, keymap);
    altMask = XkbKeysymToModifiers(display, XK_Alt_L);
    if (!altMask) altMask = Mod1Mask;

    int groups = 0;
    for (unsigned code = keymap->min_key_code; code <= keymap->max_key_code; ++code) {
        int keyGroups = XkbKeyNumGroups(keymap, code);
        if (keyGroups > groups) groups = keyGroups;
    }
    std::memset(typesBracket, 0, sizeof typesBracket);
    for (unsigned code = keymap->min_key_code; code <= keymap->max_key_code; ++code)
        for (int group = 0; group < XkbKeyNumGroups(keymap, code) && group < 4; ++group)
            for (int level = 0; level < XkbKeyGroupWidth(keymap, code, group); ++level) {
                KeySym sym = XkbKeySymEntry(keymap, code, level, group);
                if (sym == XK_bracketleft) typesBracket[group][0] = true;
                if (sym == XK_bracketright) typesBracket[group][1] = true;
            }
    // A group is Latin when most of the US letter positions type Latin letters in it.
    latinGroup = -1;
    for (int group = 0; group < groups && latinGroup < 0; ++group) {
        int latin = 0;
        for (unsigned code = keymap->min_key_code; code <= keymap->max_key_code; ++code) {
            char us = usCharacterAt(keymap, code);
            if (us >= 'a' && us <= 'z' && latinLetterOf(symbolAt(code, group, 0))) ++latin;
        }
        if (latin >= 13) latinGroup = group;
    }
    return true;
}

unsigned long KeyboardLayout::symbolAt(unsigned keycode, int group, int level) const {
    if (!keymap || keycode < keymap->min_key_code || keycode > keymap->max_key_code) return NoSymbol;
    if (group >= XkbKeyNumGroups(keymap, keycode) || level >= XkbKeyGroupWidth(keymap, keycode, group))
        return NoSymbol;
    return XkbKeySymEntry(keymap, keycode, level, group);
}

int KeyboardLayout::digitOnLevels(unsigned keycode) const {
    if (!keymap || keycode < keymap->min_key_code || keycode > keymap->max_key_code) return -1;
    for (int group = 0; group < XkbKeyNumGroups(keymap, keycode); ++group)
        for (int level = 0; level < XkbKeyGroupWidth(keymap, keycode, group); ++level) {
            int digit = digitOf(XkbKeySymEntry(keymap, keycode, level, group));
            if (digit >= 0) return digit;
        }
    return -1;
}

int KeyboardLayout::digitOfPosition(unsigned keycode) const {
    char us = usCharacterAt(keymap, keycode);
    return isDigitCharacter(us) ? us - '0' : -1;
}

char KeyboardLayout::usCharacterOfPosition(unsigned keycode) const {
    char us = usCharacterAt(keymap, keycode);
    return isDigitCharacter(us) ? 0 : us;
}

int KeyboardLayout::modifiersOf(unsigned state) const {
    int modifiers = 0;
    if (state & ShiftMask) modifiers |= GLUT_ACTIVE_SHIFT;
    if (state & ControlMask) modifiers |= GLUT_ACTIVE_CTRL;
    if (state & altMask) modifiers |= GLUT_ACTIVE_ALT;
    return modifiers;
}

// In this order: keys named by what they are; the brackets and the Latin
// letters by the character typed (so AltGr's brackets count, and CapsLock
// and Shift change no letter); a key's digit on any level, else by its place
// (so Shift's symbols and Czech letters still give the digit, and the
// keypad gives digits whatever NumLock says); the brackets at the US places
// where the layout types none; a non-Latin letter as its key's letter in
// the first Latin group, else as the US letter of its place.
KeyMeaning KeyboardLayout::meaning(unsigned keycode, unsigned state) const {
    KeyMeaning meaning;
    if (!keymap) return meaning;
    KeySym sym = NoSymbol;
    unsigned consumed = 0;
    XkbTranslateKeyCode(keymap, static_cast<KeyCode>(keycode), state, &consumed, &sym);
    meaning.keysym = sym;
    int binding = specialBindingOf(sym);
    if (!binding && (sym == XK_bracketleft || sym == XK_bracketright)) binding = static_cast<int>(sym);
    if (!binding) binding = latinLetterOf(sym);
    if (!binding) {
        int digit = digitOnLevels(keycode);
        if (digit < 0) digit = digitOfPosition(keycode);
        if (digit >= 0) binding = '0' + digit;
    }
    char us = usCharacterOfPosition(keycode);
    int group = XkbGroupForCoreState(state) & 3;
    if (!binding && ((us == '[' && !typesBracket[group][0]) || (us == ']' && !typesBracket[group][1]))) binding = us;
    if (!binding && isNonLatinLetter(sym)) {
        if (latinGroup >= 0)
            binding = latinLetterOf(symbolAt(keycode, latinGroup, 0));
        else if (us >= 'a' && us <= 'z')
            binding = us;
    }
    if (!binding) binding = asciiOf(sym);
    meaning.binding = binding;
    return meaning;
}
