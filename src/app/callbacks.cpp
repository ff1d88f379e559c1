#include "app/callbacks.h"

#include <GL/glut.h>

#include "app/world_app.h"
#include "input/interaction_controller.h"

WorldApp* theApp = nullptr;
InteractionController* theController = nullptr;

void registerCallbacks() {
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onDisplay);  // frames are drawn continuously
    glutReshapeFunc(onReshape);
    glutMouseFunc(onMouse);
    glutPassiveMotionFunc(onPassiveMotion);
    glutMotionFunc(onMotion);
    glutKeyboardFunc(onKeyboard);
    glutKeyboardUpFunc(onKeyboardUp);
    glutSpecialFunc(onSpecial);
    glutSpecialUpFunc(onSpecialUp);
}

void onDisplay() { theApp->renderFrame(); }

void onReshape(int width, int height) { theApp->reshape(width, height); }

// Input can arrive before the controller exists (while the window is being
// created), so the input callbacks check for it.
void onMouse(int button, int state, int x, int y) {
    if (theController) theController->mouseButton(button, state, x, y);
}

void onPassiveMotion(int x, int y) {
    if (theController) theController->pointerMoved(x, y);
}

void onMotion(int x, int y) {
    if (theController) theController->pointerDragged(x, y);
}

void onKeyboard(unsigned char key, int, int) {
    if (theController) theController->keyPressed(key);
}

void onKeyboardUp(unsigned char key, int, int) {
    if (theController) theController->keyReleased(key);
}

void onSpecial(int key, int, int) {
    if (theController) theController->specialPressed(key);
}

void onSpecialUp(int key, int, int) {
    if (theController) theController->specialReleased(key);
}

// Re-arming before the work keeps the period at 16 ms however long the tick takes.
void onTimer(int) {
    glutTimerFunc(theApp->timerIntervalMs, onTimer, 0);
    theApp->controller->tick();
}
