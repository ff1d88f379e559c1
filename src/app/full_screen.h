// The window's size before the window manager makes it full screen.
#pragma once

// One row short of the screen. A window manager that finds the client already at the
// full-screen size may resize only its frame, hiding the title bar but leaving the client
// below where it was (fluxbox puts it 19 rows down, its bottom rows off screen); a size that
// changes makes it place the client afresh. The window is full screen before the first frame.
int heightBeforeFullScreen(int screenHeight);
