// FullScreenWatch: full screen that holds, asked of the window manager and
// then watched for the first seconds of the main loop. Draws nothing.
#pragma once

// A window manager that finds the client already at the full-screen size may
// resize only its frame: it hides the title bar but leaves the client below
// it, the bottom rows off screen (fluxbox: 19 rows down). Seen once, that is
// mended by leaving full screen, taking one row less and asking again: the
// size changes on the way, and the manager places the client afresh. Under
// any other outcome nothing is done.
struct FullScreenWatch {
    static constexpr int intervalMs = 100;  // between polls
    int window = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int pollsLeft = 0;     // counted in polls, not time: the loading pass may hold the loop for seconds
    bool mending = false;  // left full screen one row short; ask again on the next poll

    // Asks for full screen (GLUT sends the request once the main loop runs)
    // for the current window; the caller then polls every intervalMs.
    void request(int width, int height);
    // One look at the window; true while it is to be looked at again.
    bool poll();
};
