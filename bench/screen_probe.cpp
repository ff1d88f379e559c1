/*
 * Times how long an input takes to show on screen: it sends synthetic input through XTest, then
 * polls root window pixels until they change. Both timings rest first, start a steady clock once
 * XSync has returned, and grab a small region repeatedly until it passes the test or ten seconds
 * run out. No state is kept here between calls, so each measurement starts from whatever the last
 * one left on the display.
 */
#include "screen_probe.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

#include "polling.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

const Region kAroundDocument{kDocumentX - 8, kDocumentY - 8, 16, 16};

// Reads each pixel as 8-bit red, green and blue from bit 16 down. For example (200, 120, 110)
// counts, with margins of 80 and 90, while (200, 150, 110) does not, as red leads green by only
// 50.
int redPixels(const std::vector<unsigned long>& pixels) {
    int count = 0;
    for (unsigned long p : pixels) {
        int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        if (r > 120 && r - g > 60 && r - b > 60) ++count;
    }
    return count;
}

}  // namespace

std::vector<unsigned long> grab(Display* display, const Region& r) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (!image) return pixels;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// More than a quarter of the 16x16 region, so at least 65 of its 256 pixels, must be red. An empty
// grab counts as not red.
bool documentLooksRed(Display* display) { return redPixels(grab(display, kAroundDocument)) > 64; }

void click(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
    e2e::pause(std::chrono::milliseconds(150));
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    e2e::pause(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

double clickToRedSeconds(Display* display, int restMs) {
    click(display, kSkyX, kSkyY);  // deselects
    e2e::waitUntil([&] { return !documentLooksRed(display); }, std::chrono::seconds(10),
                   std::chrono::milliseconds(5));
    e2e::pause(std::chrono::milliseconds(restMs));
    click(display, kDocumentX, kDocumentY);
    Clock::time_point released = Clock::now();
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - released).count(); };
    while (since() < 10) {
        if (documentLooksRed(display)) return since();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
}

double keyToChangedScreenSeconds(Display* display, int restMs, bool back) {
    const Region row{0, kDocumentY - 10, 1024, 20};  // below the message lines, across the documents
    e2e::pause(std::chrono::milliseconds(restMs));
    const std::vector<unsigned long> before = grab(display, row);
    const KeyCode key = XKeysymToKeycode(display, back ? XK_Down : XK_Up);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XSync(display, False);
    Clock::time_point pressed = Clock::now();
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - pressed).count(); };
    double seconds = -1;
    while (since() < 10) {
        if (grab(display, row) != before) {
            seconds = since();
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Reached after a change and after the timeout alike, so the key is never left held down for
    // the next measurement.
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
    return seconds;
}

}  // namespace bench
