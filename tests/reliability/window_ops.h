// Doing to the program's window what a user or a desktop does to it, through Xlib: leaving and
// entering full screen, resizing, minimising and restoring. It only asks; the window manager decides.
#pragma once

#include <X11/Xlib.h>

namespace reliability {

// _NET_WM_STATE_FULLSCREEN on or off, asked of the window manager as the EWMH says.
void setFullScreen(Display* display, Window window, bool on);
void resizeWindow(Display* display, Window window, int width, int height);
void moveResizeWindow(Display* display, Window window, int x, int y, int width, int height);
void minimise(Display* display, Window window);  // iconify (WM_CHANGE_STATE)
void restore(Display* display, Window window);   // map it again and ask for it to be active

// The ICCCM state the window manager gives the window: 1 normal, 3 iconic, 0 withdrawn or none.
long wmState(Display* display, Window window);

}  // namespace reliability
