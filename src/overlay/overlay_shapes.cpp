#include "overlay/overlay_shapes.h"

#include <GL/gl.h>

#include <cmath>

#include "app/window_pixels.h"
#include "camera/angles.h"

float clampUnit(float value) {
    if (value < 0) return 0;
    if (value > 1) return 1;
    return value;
}

// Slices of the inscribed polygon, the first corner straight below the centre,
// each turned clockwise by one more slice.
void drawFan(float radius, float sliceDegrees) {
    float half = static_cast<float>(sliceDegrees / 2 * kPi / 180.0);
    float chord = static_cast<float>(2 * radius * std::sin(half));
    float cornerX = static_cast<float>(chord * std::cos(half));
    float cornerY = static_cast<float>(chord * std::sin(half)) - radius;
    for (float angle = 0; angle < 360; angle += sliceDegrees) {
        glPushMatrix();
        glRotatef(-angle, 0, 0, 1);
        glBegin(GL_TRIANGLE_STRIP);
        glVertex2f(0, 0);
        glVertex2f(0, -radius);
        glVertex2f(cornerX, cornerY);
        glEnd();
        glPopMatrix();
    }
}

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
