/*
 * Changes go out either as direct Xlib requests on the window or, through sendToRoot, as client
 * messages to the root window. Each ends with XSync, so the server has processed the request on
 * return, but the window manager may act later. Callers therefore have to poll for the result, for
 * instance with wmState.
 */
#include "window_ops.h"

#include <X11/Xutil.h>

namespace reliability {

namespace {

void sendToRoot(Display* display, Window window, const char* type, long d0, long d1, long d2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    event.xclient.data.l[2] = d2;
    event.xclient.data.l[3] = 1;  // a normal application asks
    // The window manager selects these substructure events on the root, so this mask is what gets
    // the message to it.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
}

}  // namespace

void setFullScreen(Display* display, Window window, bool on) {
    long fullScreen = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    // 1 adds the state and 0 removes it; the last 0 means no second property changes.
    sendToRoot(display, window, "_NET_WM_STATE", on ? 1 : 0, fullScreen, 0);
}

void resizeWindow(Display* display, Window window, int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

void moveResizeWindow(Display* display, Window window, int x, int y, int width, int height) {
    XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

void minimise(Display* display, Window window) {
    XIconifyWindow(display, window, DefaultScreen(display));
    XSync(display, False);
}

void restore(Display* display, Window window) {
    XMapRaised(display, window);
    XSync(display, False);
    sendToRoot(display, window, "_NET_ACTIVE_WINDOW", 1, CurrentTime, 0);
}

long wmState(Display* display, Window window) {
    Atom property = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    long state = 0;
    // Xlib hands back format 32 items as longs, even where a long has 64 bits, hence the cast. A
    // missing property gives type None, so state stays 0.
    if (XGetWindowProperty(display, window, property, 0, 2, False, property, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == property && format == 32 && count >= 1)
        state = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return state;
}

}  // namespace reliability
