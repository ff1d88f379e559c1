#include "app/callbacks.h"

#include <GL/glut.h>

#include "app/frame_pacer.h"
#include "app/kept_world.h"
#include "app/world_app.h"
#include "input/interaction_controller.h"

WorldApp* theApp = nullptr;
InteractionController* theController = nullptr;

void registerCallbacks() {
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);  // frames drawn continuously, at the display's pace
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

void onIdle() {
    if (theApp->pacer.frameDue()) theApp->renderFrame();
}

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

// Re-arming before the work keeps the period at 16 ms however long the tick
// takes; the pacer's wait between frames ends when the next one is due. A
// timer left behind by an application that is gone (tests make several)
// ends with it.
void onFullScreenWatch(int) {
    if (theApp && theApp->fullScreen.poll()) glutTimerFunc(FullScreenWatch::intervalMs, onFullScreenWatch, 0);
}

void onTimer(int) {
    if (!theApp) return;
    theApp->pacer.tickDueMs = glutGet(GLUT_ELAPSED_TIME) + theApp->timerIntervalMs;
    glutTimerFunc(theApp->timerIntervalMs, onTimer, 0);
    theApp->controller->tick();
    if (theApp->kept) theApp->kept->keep(*theApp->scene, *theApp->camera, glutGet(GLUT_ELAPSED_TIME));
}
