// A private X display for one test: Xvfb on a free display number, with a window manager (openbox
// unless the test chooses another) so full-screen requests are honoured. It owns one Xlib
// connection; it draws nothing and reads nothing.
#pragma once

#include "child_process.h"

#include <X11/Xlib.h>
#include <ostream>
#include <string>

namespace e2e {

// Window managers from Debian's packages that people run the program under.
enum class WindowManager { Openbox, Fluxbox, IceWm, I3, Jwm, Awesome };
std::string describe(WindowManager manager);  // its program's name, e.g. "fluxbox"
void PrintTo(WindowManager manager, std::ostream* out);

struct XSession {
    int width = 1024;
    int height = 768;
    WindowManager manager = WindowManager::Openbox;  // the one start() runs; choose it before
    std::string displayName;    // ":N", for the DISPLAY of programs started on it
    // Openbox runs with the caller's home; any other manager gets a fresh one of its own here, so
    // that no one's own configuration (or none, and a first-run wizard) decides how it behaves.
    // Its output goes to manager.log in it. Removed by stop().
    std::string managerHome;
    Display* display = nullptr; // the harness's own connection (input, screen reads, window queries)
    ChildProcess server;
    ChildProcess windowManager;

    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // Returns once the server accepts connections and the window manager manages the screen.
    // Throws std::runtime_error on failure (leaving nothing running).
    void start(int screenWidth = 1024, int screenHeight = 768);
    // Closes the connection and ends the window manager and the server. Safe to call twice.
    void stop();
    Window root() const;
};

}  // namespace e2e
