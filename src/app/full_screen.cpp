#include "app/full_screen.h"

#include <GL/freeglut.h>

#include "window/window_size.h"

namespace {

const int kWatchPolls = 100;

bool hasSize(int width, int height) {
    WindowSize now = windowSizeNow();
    return now.width == width && now.height == height;
}

}  // namespace

void FullScreenWatch::request(int width, int height) {
    glutFullScreen();
    *this = FullScreenWatch{glutGetWindow(), width, height, kWatchPolls, false};
}

bool FullScreenWatch::poll() {
    glutSetWindow(window);
    if (mending) {
        // A poll later, so that GLUT has sent the leaving and the new size before this.
        glutFullScreen();
        return false;
    }
    bool fullSize = hasSize(screenWidth, screenHeight);
    if (fullSize && glutGet(GLUT_WINDOW_X) == 0 && glutGet(GLUT_WINDOW_Y) == 0) return false;
    if (--pollsLeft <= 0) return false;
    // Full screen as asked, of full size and at the left edge, yet pushed down: before full
    // screen the window sits at its own position, not at the edge, so this is the manager's doing.
    if (glutGet(GLUT_FULL_SCREEN) && fullSize && glutGet(GLUT_WINDOW_X) == 0 && glutGet(GLUT_WINDOW_Y) > 0) {
        // GLUT sends these in this order: full screen first, then the size.
        glutLeaveFullScreen();
        glutReshapeWindow(screenWidth, screenHeight - 1);
        mending = true;
    }
    return true;
}
