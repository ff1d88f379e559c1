// The filled fan that overlay discs and menu items are drawn with, and the
// clamp of their colours. Draws around the origin of the current matrix only.
#pragma once

float clampUnit(float value);  // into [0, 1]

// A filled regular polygon around the origin, one slice per sliceDegrees.
void drawFan(float radius, float sliceDegrees);
