#include "app/frame_pacer.h"

#include <GL/glx.h>
#include <GL/glut.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstring>
#include <thread>

namespace {

// Whole names only: one extension's name can be the start of another's.
bool offers(const char* extensions, const char* name) {
    if (!extensions) return false;
    size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        bool starts = at == extensions || at[-1] == ' ';
        bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalInt = int (*)(int);  // the MESA and SGI forms: 0 on success

void* lookUp(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

void FramePacer::requestSwapInterval() {
    displayPaces = false;
    swapControl = "";
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable) return;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (offers(extensions, "GLX_EXT_swap_control")) {
        if (auto setInterval = reinterpret_cast<SwapIntervalExt>(lookUp("glXSwapIntervalEXT"))) {
            setInterval(display, drawable, 1);
            displayPaces = true;
            swapControl = "GLX_EXT_swap_control";
            return;
        }
    }
    const char* intForms[][2] = {{"GLX_MESA_swap_control", "glXSwapIntervalMESA"},
                                 {"GLX_SGI_swap_control", "glXSwapIntervalSGI"}};
    for (const auto& form : intForms) {
        if (!offers(extensions, form[0])) continue;
        auto setInterval = reinterpret_cast<SwapIntervalInt>(lookUp(form[1]));
        if (setInterval && setInterval(1) == 0) {
            displayPaces = true;
            swapControl = form[0];
            return;
        }
    }
}

// A frame that ends late moves the schedule rather than drawing the missed
// frames back to back.
bool FramePacer::frameDue() {
    if (displayPaces) return true;
    Clock::time_point now = Clock::now();
    if (now >= nextFrame) {
        nextFrame += period;
        if (nextFrame <= now) nextFrame = now + period;
        return true;
    }
    Clock::time_point deadline = nextFrame;
    // GLUT counts whole milliseconds, so its count may be up to one behind:
    // waking at the due time by this reading is never early for the timer. A
    // due time already past is stale (GLUT has just run the timers due), so
    // it does not cut the wait short.
    int untilTick = tickDueMs < 0 ? -1 : tickDueMs - glutGet(GLUT_ELAPSED_TIME);
    if (untilTick >= 0) {
        Clock::time_point tick = now + std::chrono::milliseconds(untilTick);
        if (tick < deadline) deadline = tick;
    }
    waitForEventsUntil(deadline);
    return false;
}

void FramePacer::waitForEventsUntil(Clock::time_point deadline) const {
    Clock::time_point now = Clock::now();
    if (deadline <= now) return;
    Display* display = glXGetCurrentDisplay();
    if (!display) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    // Events already read off the connection (a swap can read some) are
    // waiting in the queue, not on the socket.
    if (XEventsQueued(display, QueuedAfterFlush) > 0) return;
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now).count();
    timespec timeout{static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    ppoll(&connection, 1, &timeout, nullptr);
}
