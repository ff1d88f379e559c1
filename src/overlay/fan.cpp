#include "overlay/fan.h"

#include <GL/gl.h>

#include <cmath>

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
