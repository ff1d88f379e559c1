/*
 * Walks the X window tree down from the root, gathers the windows whose title matches and turns
 * one of them into a WindowInfo. findWindow searches afresh on each call, and the two waits just
 * repeat it, so no window id is remembered between polls. The focus check climbs the same tree the
 * other way, from the focused window towards the root.
 */
#include "window_finder.h"

#include "polling.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <vector>

namespace e2e {

namespace {

// The length 1024 counts 32-bit units, so at most 4096 bytes come back and a longer title is cut.
// A property that is absent or of another type gives an empty string.
std::string utf8Property(Display* display, Window window, const char* name) {
    Atom property = XInternAtom(display, name, False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string result;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == utf8 && format == 8 && data)
        result.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return result;
}

// The bytes are copied without converting their encoding, so a title with the dash matches through
// here only when it is stored as UTF-8.
std::string wmName(Display* display, Window window) {
    XTextProperty text{};
    std::string result;
    if (XGetWMName(display, window, &text) && text.value && text.format == 8)
        result.assign(reinterpret_cast<char*>(text.value), text.nitems);
    if (text.value) XFree(text.value);
    return result;
}

// A world of files puts its name before the program's: "NAME \u2014 TITLE".
bool titleMatches(const std::string& shown, const std::string& title) {
    // With the title "T" the suffix is 6 bytes: two spaces, three for the dash and the T. The
    // strict size test then wants at least one byte of name before it.
    const std::string suffix = " \xe2\x80\x94 " + title;
    return shown == title ||
           (shown.size() > suffix.size() && shown.compare(shown.size() - suffix.size(), suffix.size(), suffix) == 0);
}

bool hasTitle(Display* display, Window window, const std::string& title) {
    return titleMatches(wmName(display, window), title) ||
           titleMatches(utf8Property(display, window, "_NET_WM_NAME"), title);
}

// Adds a window before its descendants, so a frame that carries the client's title comes ahead of
// the client in the list.
void collectTitled(Display* display, Window window, const std::string& title, std::vector<Window>& found) {
    if (hasTitle(display, window, title)) found.push_back(window);
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) collectTitled(display, children[i], title, found);
    if (children) XFree(children);
}

WindowInfo describeWindow(Display* display, Window window) {
    WindowInfo info;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return info;
    Window child = None;
    int x = 0, y = 0;
    // The attributes give a position relative to the parent, which may be a frame; translating the
    // window's own (0,0) gives its place on the root.
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) return info;
    info.found = true;
    info.id = window;
    info.x = x;
    info.y = y;
    info.width = attributes.width;
    info.height = attributes.height;
    info.viewable = attributes.map_state == IsViewable;
    return info;
}

}  // namespace

bool WindowInfo::coversScreen(int screenWidth, int screenHeight) const {
    return found && viewable && x == 0 && y == 0 && width == screenWidth && height == screenHeight;
}

std::string WindowInfo::describe() const {
    if (!found) return "no such window";
    return "window " + std::to_string(id) + " at (" + std::to_string(x) + "," + std::to_string(y) + ") size " +
           std::to_string(width) + "x" + std::to_string(height) + (viewable ? ", viewable" : ", not viewable");
}

WindowInfo findWindow(Display* display, const std::string& title) {
    XSync(display, False);
    std::vector<Window> titled;
    collectTitled(display, DefaultRootWindow(display), title, titled);
    WindowInfo best;
    for (Window window : titled) {
        WindowInfo info = describeWindow(display, window);
        // The first match stays unless it is not viewable and a later one is: of hidden A,
        // viewable B and viewable C, B wins.
        if (info.found && (!best.found || (info.viewable && !best.viewable))) best = info;
    }
    return best;
}

WindowInfo waitForFullScreenWindow(Display* display, const std::string& title, int screenWidth,
                                   int screenHeight, std::chrono::milliseconds timeout) {
    WindowInfo last;
    waitUntil(
        [&] {
            last = findWindow(display, title);
            return last.coversScreen(screenWidth, screenHeight);
        },
        timeout);
    return last;
}

bool hasInputFocus(Display* display, Window window) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    Window root = DefaultRootWindow(display);
    // None and PointerRoot are special values, not windows, so they must not reach XQueryTree.
    while (focus != None && focus != PointerRoot && focus != root) {
        if (focus == window) return true;
        Window rootReturn = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, focus, &rootReturn, &parent, &children, &count)) return false;
        if (children) XFree(children);
        focus = parent;
    }
    return false;
}

// A hidden window still counts as found, so unmapping alone does not end the wait.
bool waitForWindowGone(Display* display, const std::string& title, std::chrono::milliseconds timeout) {
    return waitUntil([&] { return !findWindow(display, title).found; }, timeout);
}

}  // namespace e2e
