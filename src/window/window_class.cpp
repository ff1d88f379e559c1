#include "window/window_class.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <string>

// GLUT draws straight into its X window, so the current drawable is that window.
void setWindowClass(const char* name) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable window = glXGetCurrentDrawable();
    if (!display || !window) return;
    std::string instance = name, windowClass = name;
    XClassHint hint;
    hint.res_name = instance.data();
    hint.res_class = windowClass.data();
    XSetClassHint(display, window, &hint);
    XFlush(display);
}
