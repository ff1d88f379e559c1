// orrelan-latency [--repetitions N] [--render-ms MS]: the real program on a
// private display (its own Xvfb and window manager), a real XTest click on a
// start-up document, and the time until its red tint is on screen, against
// the floor the paced frame loop allows (the wait for the frame that picks,
// that frame, the tick, the frame that draws it), from the frame period
// measured at the same moment by timing the frame-rate line, which changes
// every 50 frames, and the drawing time of a frame given.
// First: GoogleTest's names clash with macros of the X headers.
#include "scenario.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "paired.h"
#include "polling.h"
#include "program_run.h"
#include "window_finder.h"
#include "x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

const int kScreenWidth = 1024, kScreenHeight = 768;
// Document 0 of the start-up row as the start-up camera sees it, and a point
// of empty sky.
const int kDocumentX = 415, kDocumentY = 610;
const int kSkyX = 512, kSkyY = 120;
const int kFpsFrames = 50;  // the frame-rate line changes once per this many frames

struct Region {
    int x, y, width, height;
};
const Region kAroundDocument{kDocumentX - 8, kDocumentY - 8, 16, 16};
const Region kFpsNumber{64, kScreenHeight - 42 - 30, 172, 30};  // "FPS: " is drawn at GL (20, 50)

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<unsigned long> grab(Display* display, const Region& r) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, r.width, r.height, AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (!image) return pixels;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// The selection's tint: red well above green and blue (an unselected page is grey).
int redPixels(const std::vector<unsigned long>& pixels) {
    int count = 0;
    for (unsigned long p : pixels) {
        int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        if (r > 120 && r - g > 60 && r - b > 60) ++count;
    }
    return count;
}

bool looksRed(Display* display) { return redPixels(grab(display, kAroundDocument)) > 64; }


// Pointer there, a moment to settle (the pointer disc follows it), then a
// press and a release; returns when the release has reached the server.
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

// Seconds per frame: the median time between changes of the frame-rate
// line, over `changes` changes, divided by the 50 frames each change stands for.
double frameSeconds(Display* display, int changes) {
    std::vector<unsigned long> last = grab(display, kFpsNumber);
    std::vector<double> stamps;
    Clock::time_point start = Clock::now();
    while (static_cast<int>(stamps.size()) < changes + 1 && secondsSince(start) < 60) {
        std::vector<unsigned long> now = grab(display, kFpsNumber);
        if (now != last) {
            stamps.push_back(secondsSince(start));
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (stamps.size() < 2) return 0;
    std::vector<double> intervals;
    for (size_t i = 1; i < stamps.size(); ++i) intervals.push_back(stamps[i] - stamps[i - 1]);
    // Paced frames give nearly the same rate every time, and two equal
    // readings in a row leave the line unchanged: such an interval spans
    // twice (or more) the 50 frames, and counts as that many.
    double shortest = *std::min_element(intervals.begin(), intervals.end());
    for (double& interval : intervals) interval /= std::max(1.0, std::round(interval / shortest));
    return bench::spreadOf(intervals).median / kFpsFrames;
}

// The expected floor for a click at a random moment in the paced loop:
// frames start on a fixed period P (the frame-rate line shows it) and take F
// of it to draw; input and the tick are served between frames as soon as
// they are due. The click waits half a period on average for the frame that
// picks (its pick is served as it starts). The tick that applies the pick
// runs within 16 ms of that frame's start (right after the frame if it fell
// due during it), so before the next frame starts at P: that frame draws the
// tint and shows it F after it starts. P/2 + P + F.
double floorSeconds(double period, double render) { return period * 0.5 + period + render; }

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 9;
    // The time a frame of the start-up world takes to draw at 1024x768: the
    // frames group's figure (the screen shows only the period it is paced to).
    double renderSeconds = 0.006;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--repetitions") && i + 1 < argc) {
            repetitions = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--render-ms") && i + 1 < argc) {
            renderSeconds = std::atof(argv[++i]) / 1000;
        } else {
            std::fprintf(stderr, "usage: %s [--repetitions N] [--render-ms MS]\n", argv[0]);
            return 2;
        }
    }
    e2e::XSession x;
    e2e::ProgramRun program;
    try {
        x.start(kScreenWidth, kScreenHeight);
        program.start(e2e::programPath(), e2e::worldDataPath(), x.displayName);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orrelan-latency: %s\n", error.what());
        return 1;
    }
    Display* display = x.display;
    e2e::WindowInfo window = e2e::waitForFullScreenWindow(display, e2e::kWindowTitle, kScreenWidth, kScreenHeight,
                                                          std::chrono::seconds(60));
    // The world is there, and drawn steadily, once the frame-rate line changes
    // at a pace of 50 frames (not the loading screen giving way to the world).
    bool ready = false;
    for (int attempt = 0; window.coversScreen(kScreenWidth, kScreenHeight) && !ready && attempt < 20; ++attempt)
        ready = frameSeconds(display, 2) > 0.001;
    if (!ready) {
        std::fprintf(stderr, "orrelan-latency: the world did not come up\n%s\n", program.kill().describe().c_str());
        return 1;
    }

    bench::printHeading("Latency: XTest click on a document to its red tint on screen (the real program)");
    std::vector<double> latencies, floors, frames;
    double frame = frameSeconds(display, 3);
    for (int i = 0; i < repetitions; ++i) {
        click(display, kSkyX, kSkyY);  // deselects
        e2e::waitUntil([&] { return !looksRed(display); }, std::chrono::seconds(10), std::chrono::milliseconds(5));
        e2e::pause(std::chrono::milliseconds(100 + 37 * i % 50));  // a different phase of the frame each time
        click(display, kDocumentX, kDocumentY);
        Clock::time_point released = Clock::now();
        bool red = false;
        while (!red && secondsSince(released) < 10) {
            red = looksRed(display);
            if (!red) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        double latency = secondsSince(released);
        if (!red) {
            std::fprintf(stderr, "orrelan-latency: no red tint after a click\n");
            return 1;
        }
        if (i % 3 == 2) frame = frameSeconds(display, 2);  // the frame time, kept current
        latencies.push_back(latency);
        frames.push_back(latency / frame);
        floors.push_back(floorSeconds(frame, renderSeconds));
    }
    std::vector<double> floorFrames;
    for (size_t i = 0; i < floors.size(); ++i) floorFrames.push_back(floors[i] / (latencies[i] / frames[i]));
    bench::Paired ms = bench::pairOf("release to red on screen", "floor: P/2 + P + F", latencies,
                                     floors);
    bench::printPaired(ms, bench::kMilliseconds);
    bench::Paired inFrames = bench::pairOf("release to red, in frames", "floor, in frames", frames, floorFrames);
    bench::printPaired(inFrames, bench::kFrames);
    std::vector<double> frameMs;
    for (size_t i = 0; i < latencies.size(); ++i) frameMs.push_back(latencies[i] / frames[i]);
    bench::Spread f = bench::spreadOf(frameMs);
    std::printf("  %-52s %10.3f ms     [%9.3f .. %9.3f]  (frame-rate line, 50 frames per change)\n",
                "frame period P at the same moment", f.median * 1e3, f.low * 1e3, f.high * 1e3);
    std::printf("  %-52s %10.3f ms     (given: --render-ms)\n", "drawing time of a frame F", renderSeconds * 1e3);

    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
    XSync(display, False);
    program.waitForExit(std::chrono::seconds(10));
    return 0;
}
