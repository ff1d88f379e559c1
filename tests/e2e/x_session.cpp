#include "x_session.h"

#include "polling.h"
#include "test_files.h"

#include <X11/Xatom.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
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

// Only a window manager selects the redirection of the root's children (one client at most may):
// once it has, a window mapped from now on is managed. Some set the check property earlier.
bool rootIsRedirected(Display* display) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &attributes) &&
           (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

// Without a configuration of its own, i3 opens a first-run wizard; this one has no bar either.
const char* const kI3Configuration =
    "# A bare manager for one full-screen client: no bar, no wizard, nothing started.\n"
    "font pango:monospace 8\n";

// fluxbox's Debian style sets a wallpaper through fbsetbg; on a machine whose setter fails it
// opens an xmessage saying so, at a moment of its own, and that takes the focus from our window.
const char* const kFluxboxOverlay = "background: none\n";

struct ManagerCommand {
    std::vector<std::string> argv;
    std::vector<std::string> environment;  // beyond DISPLAY
};

// How to start `manager` with `home` as its home (unused for openbox). The others read their
// configuration from the home they are given and fall back to Debian's system-wide one.
ManagerCommand managerCommand(WindowManager manager, const std::string& home) {
    // Its run-time files too (i3's socket): they would outlive the manager anywhere else.
    std::vector<std::string> privateHome = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                            "XDG_RUNTIME_DIR=" + home};
    switch (manager) {
        case WindowManager::Openbox: return {{"openbox", "--sm-disable"}, {}};
        case WindowManager::Fluxbox: return {{"fluxbox"}, privateHome};
        case WindowManager::IceWm: return {{"icewm"}, privateHome};
        case WindowManager::I3: return {{"i3", "-c", home + "/i3.config"}, privateHome};
        case WindowManager::Jwm: return {{"jwm"}, privateHome};
        case WindowManager::Awesome: return {{"awesome"}, privateHome};
    }
    return {};
}

std::string makePrivateHome() {
    char pattern[] = "/tmp/orrelan-wm-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error(std::string("mkdtemp failed: ") + strerror(errno));
    std::string home = pattern;
    files::writeFile(home + "/i3.config", kI3Configuration);
    std::filesystem::create_directory(home + "/.fluxbox");
    files::writeFile(home + "/.fluxbox/overlay", kFluxboxOverlay);
    return home;
}

}  // namespace

std::string describe(WindowManager manager) {
    switch (manager) {
        case WindowManager::Openbox: return "openbox";
        case WindowManager::Fluxbox: return "fluxbox";
        case WindowManager::IceWm: return "icewm";
        case WindowManager::I3: return "i3";
        case WindowManager::Jwm: return "jwm";
        case WindowManager::Awesome: return "awesome";
    }
    return "unknown";
}

void PrintTo(WindowManager manager, std::ostream* out) { *out << describe(manager); }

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

    if (manager != WindowManager::Openbox) managerHome = makePrivateHome();
    ManagerCommand command = managerCommand(manager, managerHome);
    SpawnOptions wmOptions;
    wmOptions.setEnvironment = command.environment;
    wmOptions.setEnvironment.push_back("DISPLAY=" + displayName);
    wmOptions.removeEnvironment = {"LD_PRELOAD", "SESSION_MANAGER"};
    if (!managerHome.empty()) wmOptions.stderrPath = managerHome + "/manager.log";
    windowManager.start(command.argv, wmOptions);
    bool running = waitUntil(
                       [&] {
                           return (windowManagerIsRunning(display) && rootIsRedirected(display)) ||
                                  !windowManager.running();
                       },
                       std::chrono::seconds(60), std::chrono::milliseconds(50)) &&
                   windowManager.running();
    if (!running) {
        std::string why = windowManager.status.describe();
        if (!managerHome.empty()) why += "; its output:\n" + files::readFile(managerHome + "/manager.log");
        stop();
        throw std::runtime_error(describe(manager) + " did not start on " + displayName + " (" + why + ")");
    }
}

void XSession::stop() {
    if (display) {
        XCloseDisplay(display);
        display = nullptr;
    }
    // Its way out does not matter, and fluxbox can hang in its own SIGTERM handler.
    windowManager.stop(std::chrono::seconds(1));
    server.stop();
    if (!managerHome.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(managerHome, ignored);
        managerHome.clear();
    }
}

}  // namespace e2e
