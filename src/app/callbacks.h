// The GLUT callbacks and the application and controller they reach, which
// are process-wide because GLUT's callbacks carry no data of their own; the
// process's other parts they reach through `theProcess`. Each callback hands
// the call on in a line or two. Every piece of process-wide state is listed,
// with its reason, in the README's Layout section.
#pragma once

struct InteractionController;
struct KeyEvent;
struct WorldApp;

extern WorldApp* theApp;                       // set by the process entry
extern InteractionController* theController;   // set by WorldApp::startUp before the first tick

void registerCallbacks();

void onDisplay();
void onIdle();  // a frame when the pacer says one is due
void onReshape(int width, int height);
void onMouse(int button, int state, int x, int y);
void onPassiveMotion(int x, int y);
void onMotion(int x, int y);
void takeKeys();  // every key event waiting on the keyboard's connection, to onKey in order
void onKey(const KeyEvent& key);
void onKeyboard(unsigned char key, int x, int y);
void onKeyboardUp(unsigned char key, int x, int y);
void onSpecial(int key, int x, int y);
void onSpecialUp(int key, int x, int y);
void onTimer(int value);
void onFullScreenWatch(int value);  // re-armed while the watch asks for it
void onClose();  // the window manager closed the window: the program ends
