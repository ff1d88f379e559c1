#include "app/full_screen.h"

#include <GL/freeglut.h>

#include "window/window_size.h"

namespace {

const int kWatchIntervalMs = 100;
// Counted in polls, not time: the first frames (the loading pass) may hold the loop for seconds.
const int kWatchPolls = 100;

struct FullScreenWatch {
    int window = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int pollsLeft = 0;
    bool mending = false;  // left full screen one row short; ask again on the next poll
};

FullScreenWatch watch;

bool hasScreenSize() {
    WindowSize now = windowSizeNow();
    return now.width == watch.screenWidth && now.height == watch.screenHeight;
}

bool coversScreen() { return hasScreenSize() && glutGet(GLUT_WINDOW_X) == 0 && glutGet(GLUT_WINDOW_Y) == 0; }

// Full screen as asked, of full size and at the left edge, yet pushed down: before full screen
// the window sits at its own position, not at the edge, so this is the manager's doing.
bool pushedDown() {
    return glutGet(GLUT_FULL_SCREEN) && hasScreenSize() && glutGet(GLUT_WINDOW_X) == 0 && glutGet(GLUT_WINDOW_Y) > 0;
}

void onFullScreenWatch(int) {
    glutSetWindow(watch.window);
    if (watch.mending) {
        // A poll later, so that GLUT has sent the leaving and the new size before this.
        glutFullScreen();
        return;
    }
    if (coversScreen() || --watch.pollsLeft <= 0) return;
    if (pushedDown()) {
        // GLUT sends these in this order: full screen first, then the size.
        glutLeaveFullScreen();
        glutReshapeWindow(watch.screenWidth, watch.screenHeight - 1);
        watch.mending = true;
    }
    glutTimerFunc(kWatchIntervalMs, onFullScreenWatch, 0);
}

}  // namespace

void requestFullScreen(int screenWidth, int screenHeight) {
    glutFullScreen();
    watch = FullScreenWatch{glutGetWindow(), screenWidth, screenHeight, kWatchPolls, false};
    glutTimerFunc(kWatchIntervalMs, onFullScreenWatch, 0);
}
