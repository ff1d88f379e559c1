// orrelan-latency --baseline PROGRAM [--repetitions N]: the real program
// beside a baseline build of it (another commit), each on a private display
// of its own (Xvfb and a window manager), sampled in turn. Two figures:
// - processor time at rest with the start-up world, no input, at 1024x768,
//   1920x1080 and 3840x2160: every thread of the process, over 2 s;
// - a real XTest click on a start-up document from rest to its red tint on
//   screen, and an arrow key pressed at rest until the documents move on
//   screen, at 1024x768.
// While one program is measured the other is stopped (SIGSTOP), so that what
// one draws takes nothing from the other.
// First: GoogleTest's names clash with macros of the X headers.
#include "scenario.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "paired.h"
#include "polling.h"
#include "program_run.h"
#include "screen_probe.h"
#include "window_finder.h"
#include "x_session.h"

namespace {

const double kSampleSeconds = 2;
const int kRestMs = 300;  // the pointer disc has followed the pointer, and the loop rests

struct Size {
    int width, height;
};
const Size kSizes[] = {{1024, 768}, {1920, 1080}, {3840, 2160}};

// One program on a display of its own, loaded and at rest.
struct Subject {
    e2e::XSession x;
    e2e::ProgramRun program;

    void start(const std::string& executable, Size size) {
        x.start(size.width, size.height);
        program.start(executable, e2e::worldDataPath(), x.displayName);
        e2e::WindowInfo window = e2e::waitForFullScreenWindow(x.display, e2e::kWindowTitle, size.width, size.height,
                                                              std::chrono::seconds(60));
        if (!window.coversScreen(size.width, size.height))
            throw std::runtime_error(executable + ": no full-screen window: " + window.describe());
        e2e::pause(std::chrono::seconds(4));  // the loading pass, and the full-screen watch's first seconds
    }
    void stop() { kill(-program.process.pid, SIGSTOP); }
    void resume() { kill(-program.process.pid, SIGCONT); }
    void end() {
        resume();
        program.stop();
        x.stop();
    }
};

double coresAtRest(Subject& measured, Subject& other) {
    other.stop();
    e2e::pause(std::chrono::milliseconds(200));
    double before = measured.program.processorSeconds();
    e2e::pause(std::chrono::milliseconds(static_cast<int>(kSampleSeconds * 1000)));
    double used = measured.program.processorSeconds() - before;
    other.resume();
    return used / kSampleSeconds;
}

double clickFromRest(Subject& measured, Subject& other) {
    other.stop();
    double seconds = bench::clickToRedSeconds(measured.x.display, kRestMs);
    other.resume();
    if (seconds < 0) throw std::runtime_error("no red tint after a click");
    return seconds;
}

double keyFromRest(Subject& measured, Subject& other, bool& back) {
    other.stop();
    double seconds = bench::keyToChangedScreenSeconds(measured.x.display, kRestMs, back);
    other.resume();
    back = !back;  // to and fro, so the row stays in view
    if (seconds < 0) throw std::runtime_error("no change on screen after an arrow key");
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 9;
    std::string baseline;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--repetitions") && i + 1 < argc) {
            repetitions = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--baseline") && i + 1 < argc) {
            baseline = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s --baseline PROGRAM [--repetitions N]\n", argv[0]);
            return 2;
        }
    }
    if (baseline.empty()) {
        std::fprintf(stderr, "usage: %s --baseline PROGRAM [--repetitions N]\n", argv[0]);
        return 2;
    }
    const bench::Unit kCores{"cores", 1};
    try {
        bench::printHeading("Rest: processor time with the start-up world and no input (the real programs)");
        for (Size size : kSizes) {
            Subject now, before;
            now.start(e2e::programPath(), size);
            before.start(baseline, size);
            std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
            bench::Paired cores = bench::measurePaired(
                "cores at rest, " + at, "the baseline at rest, " + at, repetitions,
                [&] { return coresAtRest(now, before); }, [&] { return coresAtRest(before, now); });
            bench::printPaired(cores, kCores, 0.05);
            if (size.width == 1024) {
                bench::Paired click = bench::measurePaired(
                    "click from rest to red on screen", "the baseline, the same click", repetitions,
                    [&] { return clickFromRest(now, before); }, [&] { return clickFromRest(before, now); });
                bench::printPaired(click, bench::kMilliseconds, 1.1);
                bool nowBack = false, beforeBack = false;
                bench::Paired key = bench::measurePaired(
                    "arrow key press from rest to a changed screen", "the baseline, the same key", repetitions,
                    [&] { return keyFromRest(now, before, nowBack); },
                    [&] { return keyFromRest(before, now, beforeBack); });
                bench::printPaired(key, bench::kMilliseconds, 1.1);
            }
            now.end();
            before.end();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orrelan-latency: %s\n", error.what());
        return 1;
    }
    return 0;
}
