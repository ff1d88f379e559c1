#include "window/window_pixels.h"

#include <GL/glu.h>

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
