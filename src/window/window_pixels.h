// The shared pieces of every 2D drawing: an orthographic projection over the
// frame's window, so that coordinates are pixels from the bottom-left corner,
// the filled fan of discs and menu items, and the clamp of their colours.
#pragma once

// Pushes the projection matrix, loads the window's orthographic projection and
// switches lighting off; the projection matrix stays current for the caller.
void beginWindowPixels();

// Line width 1, pops the projection, lighting on, model-view current.
void endWindowPixels();

float clampUnit(float value);  // into [0, 1]

// A filled regular polygon around the origin, one slice per sliceDegrees.
void drawFan(float radius, float sliceDegrees);
