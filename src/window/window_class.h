// The window's class for the desktop (WM_CLASS), by which a desktop ties the
// window to the program's menu entry (its StartupWMClass) and icon. GLUT
// offers no way to set it.
#pragma once

// Sets the class of the window current in GLUT, with `name` as both its
// instance and its class. Does nothing without a current GLX drawable.
void setWindowClass(const char* name);
