#include "x_session.h"

#include "polling.h"

#include <X11/Xatom.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace e2e {

namespace {

// Windows come and go while tests query them (the program exits, openbox reparents);
// Xlib's default handler would end the test process on the resulting BadWindow.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// LD_PRELOAD is meant for the program under test (e.g. the GL driver beside a sanitizer
// runtime); the display server and window manager are better off without it.
const std::vector<std::string> kNotForServers = {"LD_PRELOAD"};

std::string readDisplayNumber(int fd, std::chrono::milliseconds timeout) {
    std::string text;
    Deadline deadline(timeout);
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            char buffer[32];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;  // Xvfb died before announcing its display
            text.append(buffer, static_cast<size_t>(n));
        }
        if (deadline.passed()) break;
    }
    auto end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

Window windowProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window result = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &remaining, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        result = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return result;
}

// EWMH: a running manager sets the check property on the root and on its own window, both
// naming that window.
bool windowManagerIsRunning(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Window wmWindow = windowProperty(display, DefaultRootWindow(display), check);
    return wmWindow != None && windowProperty(display, wmWindow, check) == wmWindow;
}

}  // namespace

XSession::~XSession() { stop(); }

Window XSession::root() const { return DefaultRootWindow(display); }

void XSession::start(int screenWidth, int screenHeight) {
    if (display) throw std::runtime_error("XSession::start called twice");
    width = screenWidth;
    height = screenHeight;
    XSetErrorHandler(ignoreXError);

    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error(std::string("pipe failed: ") + strerror(errno));
    SpawnOptions serverOptions;
    serverOptions.keepOpenFd = fds[1];
    serverOptions.removeEnvironment = kNotForServers;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    try {
        server.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                      "tcp", "-noreset"},
                     serverOptions);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);
    std::string number = readDisplayNumber(fds[0], std::chrono::seconds(60));
    close(fds[0]);
    if (number.empty()) {
        stop();
        throw std::runtime_error("Xvfb did not announce a display number (" + server.status.describe() + ")");
    }
    displayName = ":" + number;

    waitUntil([&] { return (display = XOpenDisplay(displayName.c_str())) != nullptr || !server.running(); },
              std::chrono::seconds(60), std::chrono::milliseconds(50));
    if (!display) {
        stop();
        throw std::runtime_error("could not connect to Xvfb on " + displayName);
    }

    SpawnOptions wmOptions;
    wmOptions.setEnvironment = {"DISPLAY=" + displayName};
    wmOptions.removeEnvironment = {"LD_PRELOAD", "SESSION_MANAGER"};
    windowManager.start({"openbox", "--sm-disable"}, wmOptions);
    bool running = waitUntil([&] { return windowManagerIsRunning(display) || !windowManager.running(); },
                             std::chrono::seconds(60), std::chrono::milliseconds(50)) &&
                   windowManager.running();
    if (!running) {
        std::string why = windowManager.status.describe();
        stop();
        throw std::runtime_error("openbox did not start on " + displayName + " (" + why + ")");
    }
}

void XSession::stop() {
    if (display) {
        XCloseDisplay(display);
        display = nullptr;
    }
    windowManager.stop();
    server.stop();
}

}  // namespace e2e
