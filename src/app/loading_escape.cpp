#include "app/loading_escape.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "app/process_parts.h"

namespace {

// The Escape key itself: Ctrl with it, like the control codes X sends for
// Ctrl+3 and Ctrl+[, does not end the world.
Bool isEscapePress(Display*, XEvent* event, XPointer) {
    if (event->type != KeyPress || (event->xkey.state & ControlMask)) return False;
    return XLookupKeysym(&event->xkey, 0) == XK_Escape;
}

}  // namespace

void quitOnEscapeWhileLoading() {
    // No timer fires while the files load: a signal's request is read here.
    theProcess.endOnSignal();
    // GLUT's connection, the one the window's events arrive on.
    Display* display = glXGetCurrentDisplay();
    if (!display) return;
    XEvent event;
    if (XCheckIfEvent(display, &event, isEscapePress, nullptr)) theProcess.end(0);
}
