// The window's title, as window managers, task bars and window lists show it:
// GLUT's own (WM_NAME), in a form any window manager reads, and the UTF-8
// title (_NET_WM_NAME) that current ones prefer.
#pragma once

#include <string>

// Sets the title of the window current in GLUT. Does nothing without a
// current GLX drawable.
void setWindowTitle(const std::string& utf8);
