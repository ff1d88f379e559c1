// FramePacer: keeps the frame loop to the display's refresh. Where the GL
// offers swap control, the swap waits for the display; where it does not,
// the idle callback draws a frame only once a 60 Hz period has passed, and
// meanwhile waits for the window system's events or the next tick, so that
// input and the 16 ms timer are served as soon as they are due.
#pragma once

#include <chrono>

struct FramePacer {
    using Clock = std::chrono::steady_clock;

    Clock::duration period = std::chrono::nanoseconds(16666667);  // 60 Hz
    bool displayPaces = false;     // a swap interval of 1 was granted
    const char* swapControl = "";  // the extension that granted it
    Clock::time_point nextFrame{};  // when the next frame is due
    int tickDueMs = -1;            // GLUT's elapsed time at which the timer fires; -1: unknown

    // Asks the current GL context for a swap interval of 1 through the first
    // swap-control extension it offers; remembers whether one did.
    void requestSwapInterval();
    // True when a frame is to be drawn now (and the next one scheduled);
    // otherwise waits until the frame is due, the tick is due or an event
    // arrives, whichever comes first, and returns false.
    bool frameDue();
    // The wait of frameDue, up to `deadline`.
    void waitForEventsUntil(Clock::time_point deadline) const;
};
