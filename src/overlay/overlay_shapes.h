// Overlay shapes: named translucent discs and rectangles in window pixels,
// and their drawing. The scene keeps the records; nothing here is 3D.
#pragma once

#include <string>

struct OverlayDisc {
    int x = 0;          // centre, pixels from the left edge
    int y = 0;          // centre, pixels from the bottom edge
    float radius = 0;   // negative hides the disc
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    std::string name;   // the key, compared byte for byte
};

struct OverlayRect {
    int x0 = 0;  // corners in any order, bottom-left origin
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    std::string name;
};

// Both take bottom-left-origin pixels, clamp the colour to [0, 1] and leave
// lighting on, model-view current and line width 1. Neither touches depth.
void drawDisc(int x, int y, float radius, float red, float green, float blue, float alpha);
void drawRect(int x0, int y0, int x1, int y1, float red, float green, float blue, float alpha);
// A light band behind lines of 18-pixel text, at most `width` wide, whose
// baselines' left ends lie at x, from `topBaseline` down to `bottomBaseline`,
// so black text reads over any page. It reaches a few pixels beyond the
// glyphs on every side. Leaves depth testing off.
void drawTextBackdrop(int x, int topBaseline, int bottomBaseline, int width);
