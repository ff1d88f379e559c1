#include "app/window_pixels.h"

#include <GL/glu.h>
#include <GL/glut.h>

void beginWindowPixels() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Read at the moment of drawing: the window may have been resized.
    gluOrtho2D(0, glutGet(GLUT_WINDOW_WIDTH), 0, glutGet(GLUT_WINDOW_HEIGHT));
    glDisable(GL_LIGHTING);
}

void endWindowPixels() {
    glLineWidth(1);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_MODELVIEW);
}
