/*
 * Sets the window title through GLUT first and then overwrites its X properties directly; in the
 * other order GLUT's call would replace the WM_NAME written here.
 */
#include "window/window_title.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

void setWindowTitle(const std::string& utf8) {
    glutSetWindowTitle(utf8.c_str());
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (!display || !window) return;
    // GLUT labels the bytes as Latin-1; the standard text style says what they are.
    char* list[] = {const_cast<char*>(utf8.c_str())};
    XTextProperty text{};
    // A positive result counts characters that could not be converted and still fills the
    // property; only a negative one leaves nothing to set or free.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) >= Success) {
        XSetWMName(display, window, &text);
        XSetWMIconName(display, window, &text);
        XFree(text.value);
    }
    Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    int length = static_cast<int>(utf8.size());
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(display, window, XInternAtom(display, name, False), utf8String, 8, PropModeReplace, bytes,
                        length);
    XFlush(display);
}
