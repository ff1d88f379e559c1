// Finding a top-level window by its title anywhere under the root (the window manager reparents
// clients into frames) and reporting where it is on screen. It never changes a window.
#pragma once

#include <X11/Xlib.h>
#include <chrono>
#include <string>

namespace e2e {

struct WindowInfo {
    bool found = false;
    Window id = None;
    int x = 0;  // root (= screen) coordinates of its top-left corner
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;  // mapped, and all its ancestors too
    bool coversScreen(int screenWidth, int screenHeight) const;
    std::string describe() const;
};

// Matches WM_NAME or _NET_WM_NAME exactly; prefers a viewable match.
WindowInfo findWindow(Display* display, const std::string& title);

// Polls until the titled window is viewable at (0,0) with the screen's size. Returns the last
// observation either way: check coversScreen() and print describe() when it does not.
WindowInfo waitForFullScreenWindow(Display* display, const std::string& title, int screenWidth,
                                   int screenHeight, std::chrono::milliseconds timeout);

// The keyboard focus is on `window` or inside it, so key events reach it.
bool hasInputFocus(Display* display, Window window);

// Polls until no window with that title exists any more.
bool waitForWindowGone(Display* display, const std::string& title, std::chrono::milliseconds timeout);

}  // namespace e2e
