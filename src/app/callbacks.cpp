#include "app/callbacks.h"

#include <GL/glut.h>

#include "app/frame_pacer.h"
#include "app/kept_world.h"
#include "app/process_parts.h"
#include "app/world_app.h"
#include "assets/texture_registry.h"
#include "input/interaction_controller.h"

WorldApp* theApp = nullptr;
InteractionController* theController = nullptr;

void registerCallbacks() {
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);  // removed at rest, registered again by WorldApp::requestFrame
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
    if (!theApp->frameWanted) {
        theApp->rest();
        return;
    }
    if (theApp->pacer.frameDue()) theApp->renderFrame();
}

void onReshape(int width, int height) { theApp->reshape(width, height); }

namespace {

// Every input may change what is drawn (the pointer disc follows even a
// passive move), so each one asks for a frame.
void frameFollowsInput() {
    if (theApp) theApp->requestFrame();
}

}  // namespace

// Input can arrive before the controller exists (while the window is being
// created), so the input callbacks check for it. Key events come on the
// keyboard's own connection: every callback takes those waiting first, so
// that a key pressed before a click acts before it.
void takeKeys() {
    KeyEvent key;
    while (theController && theController->keyboard.nextKey(key)) onKey(key);
}

void onKey(const KeyEvent& key) {
    if (theController) theController->keyEvent(key);
    if (theController && theController->endRequested) theProcess.end(0);  // Escape
    frameFollowsInput();
}

void onMouse(int button, int state, int x, int y) {
    takeKeys();
    if (theController) theController->mouseButton(button, state, x, y);
    frameFollowsInput();
}

void onPassiveMotion(int x, int y) {
    takeKeys();
    if (theController) theController->pointerMoved(x, y);
    frameFollowsInput();
}

void onMotion(int x, int y) {
    takeKeys();
    if (theController) theController->pointerDragged(x, y);
    frameFollowsInput();
}

// GLUT's key callbacks only say that key events wait: GLUT passes no key
// whose character lies outside Latin-1, and its release can name another
// character than its press.
void onKeyboard(unsigned char, int, int) { takeKeys(); }
void onKeyboardUp(unsigned char, int, int) { takeKeys(); }
void onSpecial(int, int, int) { takeKeys(); }
void onSpecialUp(int, int, int) { takeKeys(); }

// Re-arming before the work keeps the period at 16 ms however long the tick
// takes; the pacer's wait between frames ends when the next one is due. A
// timer left behind by an application that is gone (tests make several)
// ends with it.
void onFullScreenWatch(int) {
    if (theApp && theApp->fullScreen.poll()) glutTimerFunc(FullScreenWatch::intervalMs, onFullScreenWatch, 0);
}

// A signal's byte is read here: the timer runs at rest too, and the signal
// also cuts short GLUT's sleep, so the end begins within one period.
void onTimer(int) {
    if (!theApp) return;
    theProcess.endOnSignal();
    theApp->pacer.tickDueMs = glutGet(GLUT_ELAPSED_TIME) + theApp->timerIntervalMs;
    glutTimerFunc(theApp->timerIntervalMs, onTimer, 0);
    // Keys GLUT passed no callback for wait at most a tick.
    takeKeys();
    // A tick that changed nothing asks for nothing; with no frame wanted
    // either, the world is at rest (a held key or a flight never rests it).
    if (theApp->controller->tick())
        theApp->requestFrame();
    else if (!theApp->frameWanted)
        theApp->rested = true;
    if (theApp->controller->endRequested) theProcess.end(0);  // "Exit"
    theApp->fillInWhenReady();
    // A document's full texture arrives at rest too.
    if (theProcess.textures && theProcess.textures->uploadFinishedLevels()) theApp->requestFrame();
    // A message line the keeper changed must be drawn, at rest too.
    if (theApp->kept && theApp->kept->keep(*theApp->scene, *theApp->camera, keeperClockMs()))
        theApp->requestFrame();
}

// GLUT's own exit handler destroys the window too, after an end has begun.
void onClose() {
    if (!theProcess.ending) theProcess.end(0);
}
