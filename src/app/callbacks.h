// The GLUT callbacks and the process-wide state: the application and the
// controller they reach. Each callback hands the call on in a line or two.
// Two other pieces of process-wide state live behind their own interfaces:
// the frame's reading of the window size (src/window/window_size.cpp: each
// size query is an X round trip, and every part of a frame must see the one
// size it began with), and the texture loader's kept mipmap chains
// (src/assets/texture_cache.cpp: the loader is a free function that every
// document creation calls, and a file must be decoded once).
#pragma once

struct InteractionController;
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
void onKeyboard(unsigned char key, int x, int y);
void onKeyboardUp(unsigned char key, int x, int y);
void onSpecial(int key, int x, int y);
void onSpecialUp(int key, int x, int y);
void onTimer(int value);
void onFullScreenWatch(int value);  // re-armed while the watch asks for it
