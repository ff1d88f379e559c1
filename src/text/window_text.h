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

// The textures of lines not drawn for a while are let go; how many are held.
int heldTextTextures();
