// The window's size, read in one place: the size now, the size of the frame
// being drawn, and the screen's. Tracks no resize itself; GLUT knows the size.
#pragma once

struct WindowSize {
    int width;   // pixels
    int height;
};

// Asks GLUT at this moment: a round trip to the X server. For whatever must
// see the window as it is now, such as the y flip of a pointer position.
WindowSize windowSizeNow();

// The size the frame being drawn began with, while a FrameSizeReading is
// open; the size now outside a frame.
WindowSize drawnFrameSize();

// The whole screen, which the full-screen window covers once it is shown.
WindowSize screenSize();

// A pointer's y as GLUT reports it (down from the window's top edge) as
// pixels up from the window's bottom edge, the frame every 2D layer draws and
// hit-tests in: of the frame being drawn, else of the window now. Never the
// screen's height: a window can be shorter than the screen.
int yFromBottom(int y);
float yFromBottom(float y);

// Opened by each presented frame before it draws: reads the size once, so that
// every query of the frame gets the size its viewport and buffers have (a
// resize reaches the program as an event, between frames) without an X round
// trip per query. Readings nest; closing one brings back the one it covered.
struct FrameSizeReading {
    FrameSizeReading();
    ~FrameSizeReading();
    FrameSizeReading(const FrameSizeReading&) = delete;
    FrameSizeReading& operator=(const FrameSizeReading&) = delete;

    bool coveredOpen;  // the reading this one covers, restored when it ends
    WindowSize covered;
};
