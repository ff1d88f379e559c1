// A private X display for one test: Xvfb on a free display number, with openbox managing it so
// full-screen requests are honoured. It owns one Xlib connection; it draws nothing and reads nothing.
#pragma once

#include "child_process.h"

#include <X11/Xlib.h>
#include <string>

namespace e2e {

struct XSession {
    int width = 1024;
    int height = 768;
    std::string displayName;    // ":N", for the DISPLAY of programs started on it
    Display* display = nullptr; // the harness's own connection (input, screen reads, window queries)
    ChildProcess server;
    ChildProcess windowManager;

    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Returns once the server accepts connections and the window manager runs.
    // Throws std::runtime_error on failure (leaving nothing running).
    void start(int screenWidth = 1024, int screenHeight = 768);
    // Closes the connection and ends the window manager and the server. Safe to call twice.
    void stop();
    Window root() const;
};

}  // namespace e2e
