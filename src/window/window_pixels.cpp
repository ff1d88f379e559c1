#include "window/window_pixels.h"

#include <GL/glu.h>

#include <cmath>

#include "camera/angles.h"
#include "window/window_size.h"

void beginWindowPixels() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Read at the moment of drawing (or of the frame): the window may have been resized.
    WindowSize window = drawnFrameSize();
    gluOrtho2D(0, window.width, 0, window.height);
    glDisable(GL_LIGHTING);
}

void endWindowPixels() {
    glLineWidth(1);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
}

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
