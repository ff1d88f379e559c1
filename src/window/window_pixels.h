// The shared set-up of every 2D drawing: an orthographic projection over the
// frame's window, so that coordinates are pixels from the bottom-left corner.
#pragma once

// Pushes the projection matrix, loads the window's orthographic projection and
// switches lighting off; the projection matrix stays current for the caller.
void beginWindowPixels();

// Line width 1, pops the projection, lighting on, model-view current.
void endWindowPixels();
