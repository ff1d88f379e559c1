#include "text/screen_text.h"

#include <GL/glut.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "window/window_pixels.h"

void drawScreenText(float x, float y, std::string text) {
    glDisable(GL_DEPTH_TEST);
    beginWindowPixels();

    // A fixed buffer: longer texts are cut, and a text ends at its first NUL.
    char buffer[kScreenTextLimit + 1];
    std::strncpy(buffer, text.c_str(), kScreenTextLimit);
    buffer[kScreenTextLimit] = '\0';

    glRasterPos2f(x, y);
    // As unsigned: the font has the Latin-1 letters above 127.
    for (const char* c = buffer; *c != '\0'; ++c) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_18, static_cast<unsigned char>(*c));

    endWindowPixels();
    glEnable(GL_DEPTH_TEST);
}

int bitmapTextWidth(const std::string& text) {
    std::string drawn = text.substr(0, std::min(text.find('\0'), static_cast<std::size_t>(kScreenTextLimit)));
    return glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>(drawn.c_str()));
}

std::string formatNumber(float value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}
