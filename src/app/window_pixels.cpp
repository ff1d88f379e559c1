#include "app/window_pixels.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include "app/frame_window_size.h"

void beginWindowPixels() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Read at the moment of drawing (or of the frame): the window may have been resized.
    gluOrtho2D(0, currentWindowWidth(), 0, currentWindowHeight());
    glDisable(GL_LIGHTING);
}

void endWindowPixels() {
    glLineWidth(1);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
}
