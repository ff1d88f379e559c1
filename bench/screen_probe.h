// What the click benchmarks read off a private display: pixels of the root
// window, the red tint of a selected start-up document, and an XTest click.
// For a 1024x768 screen and the start-up camera.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace bench {

struct Region {
    int x, y, width, height;
};

// Document 0 of the start-up row as the start-up camera sees it, and a point
// of empty sky.
constexpr int kDocumentX = 415, kDocumentY = 610;
constexpr int kSkyX = 512, kSkyY = 120;

std::vector<unsigned long> grab(Display* display, const Region& r);
// The selection's tint around document 0: red well above green and blue (an
// unselected page is grey).
bool documentLooksRed(Display* display);
// Pointer there, a moment to settle (the pointer disc follows it), then a
// press and a release; returns when the release has reached the server.
void click(Display* display, int x, int y);
// Deselects with a click on the sky, waits `restMs`, clicks
// document 0 and returns the seconds from the release until its tint is on
// screen; a negative value when it never shows.
double clickToRedSeconds(Display* display, int restMs);
// Waits `restMs`, presses an arrow key (up, or down when `back`) and returns
// the seconds from the press until the row of documents moved on screen,
// then lets the key go; a negative value when nothing changed.
double keyToChangedScreenSeconds(Display* display, int restMs, bool back);

}  // namespace bench
