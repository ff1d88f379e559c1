// Process entry: builds the one application object and runs it.
#include <GL/glut.h>

#include "app/callbacks.h"
#include "app/world_app.h"
#include "window/window_size.h"

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    theApp = new WorldApp();
    theApp->windowX = 50;
    theApp->windowY = 50;
    WindowSize screen = screenSize();
    theApp->screenWidth = screen.width;
    theApp->screenHeight = screen.height;
    theApp->run();
    return 0;
}
