// Full screen that holds: asked of the window manager, then watched until it is given.
#pragma once

// Asks for full screen (GLUT sends the request once the main loop runs) and watches the
// window for the first seconds of the loop. A window manager that finds the client already
// at the full-screen size may resize only its frame: it hides the title bar but leaves the
// client below it, the bottom rows off screen (fluxbox: 19 rows down). Seen once, that is
// mended by leaving full screen, taking one row less and asking again: the size changes on
// the way, and the manager places the client afresh. Under any other outcome nothing is done.
void requestFullScreen(int screenWidth, int screenHeight);
