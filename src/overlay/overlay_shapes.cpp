#include "overlay/overlay_shapes.h"

#include <GL/gl.h>

#include "overlay/fan.h"
#include "window/window_pixels.h"

void drawDisc(int x, int y, float radius, float red, float green, float blue, float alpha) {
    if (radius < 0) return;
    beginWindowPixels();
    glColor4f(clampUnit(red), clampUnit(green), clampUnit(blue), alpha);
    // On the projection matrix, after the orthographic set-up: x, y are pixels.
    glTranslatef(static_cast<float>(x), static_cast<float>(y), 0);
    drawFan(radius, 20);
    endWindowPixels();
}

void drawRect(int x0, int y0, int x1, int y1, float red, float green, float blue, float alpha) {
    beginWindowPixels();
    glColor4f(clampUnit(red), clampUnit(green), clampUnit(blue), alpha);
    // One strip fills the rectangle whatever the corner order; back faces are
    // filled whenever 2D is drawn.
    glBegin(GL_TRIANGLE_STRIP);
    glVertex2i(x0, y0);
    glVertex2i(x0, y1);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glEnd();
    endWindowPixels();
}

void drawTextBackdrop(int x, int topBaseline, int bottomBaseline, int width) {
    if (width <= 0) return;
    glDisable(GL_DEPTH_TEST);  // text drawn before it switched depth testing back on
    drawRect(x - 5, bottomBaseline - 9, x + width + 5, topBaseline + 18, 1, 1, 1, 0.65f);
}
