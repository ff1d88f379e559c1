// Process entry: builds the one application object and runs it.
#include <GL/glut.h>

#include "app/callbacks.h"
#include "app/world_app.h"

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    theApp = new WorldApp();
    theApp->windowX = 50;
    theApp->windowY = 50;
    theApp->screenWidth = glutGet(GLUT_SCREEN_WIDTH);
    theApp->screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
    theApp->run();
    return 0;
}
