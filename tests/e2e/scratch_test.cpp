/*
 * Starts the program while its window manager is frozen, prints the window found after four
 * seconds, then thaws the manager and counts captures until 101 objects are read or ten seconds
 * pass.
 */
#include "world_scenario.h"
#include <signal.h>
#include <iostream>
using namespace e2e;
using Scratch = WorldScenario;
TEST_F(Scratch, SlowWindowManager) {
    // The returned mask is dropped; the call gets the glyph drawing done before the timed part.
    textMask(BitmapFont::Helvetica18, "x");
    kill(x.windowManager.pid, SIGSTOP);
    launch(RunFolder::GeneratedWorld);
    pause(std::chrono::seconds(4));
    WindowInfo w = findWindow(x.display, kWindowTitle);
    std::cout << "while the manager is stopped: " << w.describe() << "\n";
    kill(x.windowManager.pid, SIGCONT);
    int n = 0, green = 0, world = 0;
    Deadline d(std::chrono::seconds(10));
    while (!d.passed()) {
        Image img = capture(); ++n;
        if (countPixels(img, img.bounds(), [](Rgb c){ return c.r < 16 && c.b < 16 && c.g > 112 && c.g < 144; }) > 1000) ++green;
        if (readObjectCount(img) == 101) { ++world; break; }
    }
    std::cout << "captures " << n << " with progress " << green << " world " << world << "\n";
}
