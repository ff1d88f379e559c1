// Pacing: processor time per second of the real frame loop with the start-up
// world while a held key moves the camera, paced against free-running, in one process and one window.
// Both run GLUT's loop as glutMainLoop does (events and timers, then the idle
// callback) with the real 16 ms timer; only the idle callback differs: the
// program's paced one, or a frame every time (what the idle callback did
// before). Measured in-process so that nothing in the program needs a switch.
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/callbacks.h"
#include "input/interaction_controller.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "paired.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

const double kSampleSeconds = 1.5;

double processorSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);  // every thread, the driver's included
    return t.tv_sec + t.tv_nsec * 1e-9;
}

struct LoopSample {
    double cores = 0, framesPerSecond = 0;
};

// Cores used on average over the sample, all threads of the process.
LoopSample runLoop(WorldApp& app, bool paced) {
    app.pacer.nextFrame = {};
    unsigned frames = app.frameCount;
    double cpu = processorSeconds();
    Clock::time_point start = Clock::now();
    double wall = 0;
    while (wall < kSampleSeconds) {
        glutMainLoopEvent();
        if (!paced) {
            onDisplay();
        } else if (app.drawing) {
            onIdle();
        } else {
            // GLUT sleeps until the next event or timer when no idle callback is registered.
            pollfd connection{ConnectionNumber(glXGetCurrentDisplay()), POLLIN, 0};
            poll(&connection, 1, 1);
        }
        wall = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return {(processorSeconds() - cpu) / wall, (app.frameCount - frames) / wall};
}

}  // namespace

void benchPacing(const Options& options) {
    printHeading("Pacing: processor time per second, start-up world, a held key, the real loop with its timer");
    InFolder runFolder(options.worldFolder);
    BenchWorld world;
    world.loadStartUpWorld();
    theApp = &world.app;
    theController = world.controller;
    // Software pacing is what is measured (this display offers no swap
    // control; where one does, the swap would wait instead).
    world.app.pacer.displayPaces = false;
    // A held arrow key (a level strafe): the world moves on every tick, so the
    // paced loop draws; at rest it would draw nothing at all (the latency
    // group measures that beside the program as it was).
    world.controller->moveSideways = 1;
    glutTimerFunc(world.app.timerIntervalMs, onTimer, 0);
    world.app.pacer.tickDueMs = glutGet(GLUT_ELAPSED_TIME) + world.app.timerIntervalMs;
    runLoop(world.app, false);  // warm up
    runLoop(world.app, true);

    std::vector<double> pacedFps, freeFps;
    Paired cpu = measurePaired(
        "cores used, paced frames", "cores used, free-running loop (before)", options.repetitions,
        [&] {
            LoopSample s = runLoop(world.app, true);
            pacedFps.push_back(s.framesPerSecond);
            return s.cores;
        },
        [&] {
            LoopSample s = runLoop(world.app, false);
            freeFps.push_back(s.framesPerSecond);
            return s.cores;
        });
    const Unit kCores{"cores", 1};
    printPaired(cpu, kCores, 0.4);
    Spread paced = spreadOf(pacedFps), free = spreadOf(freeFps);
    std::printf("  %-52s %10.1f        [%9.1f .. %9.1f]\n", "frames per second, paced", paced.median, paced.low,
                paced.high);
    std::printf("  %-52s %10.1f        [%9.1f .. %9.1f]\n", "frames per second, free-running", free.median, free.low,
                free.high);
    std::fflush(stdout);

    world.controller->moveSideways = 0;
    // The timer ends at its next firing without an application.
    glutDisplayFunc([] {});
    theApp = nullptr;
    theController = nullptr;
    Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(40)) glutMainLoopEvent();
}

}  // namespace bench
