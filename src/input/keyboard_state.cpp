#include "input/keyboard_state.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <string>

namespace {

const std::size_t kTakenKept = 16;  // an input method hands a key back within a few events

// Without an input method X gives Latin-1.
std::string utf8OfLatin1(const char* text, int length) {
    std::string utf8;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xc0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return utf8;
}

// The text a press types, as the input method composes it.
std::string textOf(XIC inputContext, XKeyEvent* event) {
    char buffer[64];
    KeySym sym = NoSymbol;
    if (!inputContext) {
        int length = XLookupString(event, buffer, sizeof buffer, &sym, nullptr);
        return utf8OfLatin1(buffer, length);
    }
    Status status = 0;
    int length = Xutf8LookupString(inputContext, event, buffer, sizeof buffer, &sym, &status);
    if (status == XBufferOverflow) {
        std::string text(static_cast<std::size_t>(length), '\0');
        length = Xutf8LookupString(inputContext, event, &text[0], length, &sym, &status);
        text.resize(status == XLookupChars || status == XLookupBoth ? static_cast<std::size_t>(length) : 0);
        return text;
    }
    if (status != XLookupChars && status != XLookupBoth) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

KeyboardState::~KeyboardState() {
    if (inputContext) XDestroyIC(inputContext);
    if (inputMethod) XCloseIM(inputMethod);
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

bool KeyboardState::listen() {
    if (!connection()) return false;
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (!drawable) return false;
    window = drawable;
    // X hands the window's key events to every client that selects them.
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | FocusChangeMask);
    // Repeats of a held key then come as presses without releases between them.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    int opcode = 0, eventBase = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor)) {
        xkbEventType = eventBase;
        const unsigned mapChanges = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
        XkbSelectEvents(display, XkbUseCoreKbd, mapChanges, mapChanges);
    }
    layout.load(display);
    openInputMethod();
    XFlush(display);
    return true;
}

// The desktop's input method (XMODIFIERS) in the user's locale, else X's own,
// which composes dead keys and the Compose key. The program runs in the C
// locale; the method keeps the locale it was opened in.
void KeyboardState::openInputMethod() {
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "") || !XSupportsLocale()) std::setlocale(LC_CTYPE, "C");
    XSetLocaleModifiers("");
    inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    if (!inputMethod) {
        XSetLocaleModifiers("@im=none");
        inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    if (!inputMethod) return;
    for (long style : {XIMPreeditNothing | XIMStatusNothing, XIMPreeditNone | XIMStatusNone}) {
        inputContext = XCreateIC(inputMethod, XNInputStyle, style, XNClientWindow, window, XNFocusWindow, window,
                                 nullptr);
        if (inputContext) break;
    }
    if (inputContext) XSetICFocus(inputContext);
}

// Keys let go while another window had the focus would stay down for ever.
void KeyboardState::releaseHeldKeys() {
    for (unsigned code = 0; code < down.size(); ++code) {
        if (!down.test(code)) continue;
        KeyEvent key;
        key.pressed = false;
        key.keycode = code;
        KeyMeaning meaning = layout.meaning(code, 0);
        key.keysym = meaning.keysym;
        key.binding = meaning.binding;
        released.push_back(key);
    }
    down.reset();
}

bool KeyboardState::nextKey(KeyEvent& key) {
    if (!released.empty()) {
        key = released.front();
        released.pop_front();
        return true;
    }
    if (!display) return false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XEvent original = event;  // an input method rewrites an event it takes
        bool tookIt = XFilterEvent(&event, None);
        if (original.type == xkbEventType) {
            XkbEvent* change = reinterpret_cast<XkbEvent*>(&original);
            if (change->any.xkb_type == XkbMapNotify) XkbRefreshKeyboardMapping(&change->map);
            layout.load(display);
            continue;
        }
        if (original.type == MappingNotify) {
            XRefreshKeyboardMapping(&original.xmapping);
            layout.load(display);
            continue;
        }
        // The input method composes only for the window with the focus.
        if (original.type == FocusIn && inputContext) XSetICFocus(inputContext);
        if (original.type == FocusOut && original.xfocus.detail != NotifyInferior) {
            if (inputContext) XUnsetICFocus(inputContext);
            releaseHeldKeys();
            if (!released.empty()) return nextKey(key);
            continue;
        }
        if (original.type != KeyPress && original.type != KeyRelease) continue;
        XKeyEvent& x = original.xkey;
        key = KeyEvent{};
        key.pressed = original.type == KeyPress;
        key.modifiers = layout.modifiersOf(x.state);
        key.group = XkbGroupForCoreState(x.state);
        key.time = x.time;
        // Text an input method composed, or a key it took and handed back
        // (bound when it was taken): only the text is new.
        bool handedBack = false;
        for (auto it = taken.begin(); it != taken.end() && !tookIt; ++it)
            if (it->type == original.type && it->keycode == x.keycode && it->time == x.time) {
                taken.erase(it);
                handedBack = true;
                break;
            }
        if (x.keycode == 0 || handedBack) {
            if (tookIt || !key.pressed) continue;
            key.text = textOf(inputContext, &event.xkey);
            if (key.text.empty()) continue;
            return true;
        }
        key.keycode = x.keycode;
        KeyMeaning meaning = layout.meaning(x.keycode, x.state);
        key.keysym = meaning.keysym;
        key.binding = meaning.binding;
        if (key.pressed) {
            key.repeat = down.test(x.keycode);
            down.set(x.keycode);
        } else {
            down.reset(x.keycode);
        }
        if (tookIt) {
            taken.push_back({original.type, x.keycode, x.time});
            if (taken.size() > kTakenKept) taken.pop_front();
        } else if (key.pressed) {
            key.text = textOf(inputContext, &event.xkey);
        }
        return true;
    }
    return false;
}

// CapsLock and ShiftLock reach GLUT as Shift: with a lock on, Shift counts
// only if a Shift key is down.
int KeyboardState::heldModifiers() {
    int reported = glutGetModifiers();
    if (reported < 0) return 0;
    int held = reported & (GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT);
    if (!(held & GLUT_ACTIVE_SHIFT) || !connection()) return held;
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return held;
    bool locked = state.locked_mods & LockMask;
    bool shiftDown = (state.base_mods | state.latched_mods) & ShiftMask;
    if (locked && !shiftDown) held &= ~GLUT_ACTIVE_SHIFT;
    return held;
}
