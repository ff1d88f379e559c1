// Drawing a line of UTF-8 text in window pixels through the desktop's fonts
// (text_layout.h), for what GLUT's Latin-1 bitmap fonts cannot show, such as
// file names. Each distinct line is rendered once into a texture of its own
// and kept while it is drawn; the GL thread only.
#pragma once

#include <string>

#include "text/text_layout.h"

// x, y: the baseline's left end in window pixels, origin bottom left. In the
// current colour, blended by the glyphs' coverage. Gives back every GL state
// it changes (enables, texture binding and environment, blending, matrices).
void drawWindowText(float x, float y, const std::string& utf8, TextStyle style);
// The same standing at a window depth (0 the near plane, 1 the far one):
// hidden where the depth buffer holds something nearer, writing no depth.
void drawWindowTextAtDepth(float x, float y, float depth, const std::string& utf8, TextStyle style);

// A message line changes rarely and a find line at most per key press, but
// every readable document shows its name: enough lines for the most names a
// frame draws (300) and as many again around them; older ones are let go.
constexpr int kHeldTextLines = 32 + 2 * 300;

// The textures of lines not drawn for a while are let go; how many are held.
int heldTextTextures();
