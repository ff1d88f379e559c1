/*
 * Draws a line of text as one textured quad and keeps its texture for later frames, under the
 * text, family and pixel size. A call finds the texture or builds it from the coverage bitmap,
 * stamps it with a running count, draws it and then drops the least recently used ones beyond the
 * limit. The textures hold alpha only and take the current GL colour at drawing time, so one
 * texture serves every colour. The map and the counter are shared without a lock, and drawing
 * needs a current GL context.
 */
#include "text/window_text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "window/window_size.h"

namespace {

struct LineTexture {
    // Stays 0 when the line has no pixels; such an entry is held like the others but not drawn.
    GLuint name = 0;
    int width = 0, height = 0;          // the line's pixels
    int textureWidth = 0, textureHeight = 0;  // powers of two, as GL 1.x asks
    int baseline = 0, penX = 0;
    unsigned long lastUse = 0;
};

using LineKey = std::tuple<std::string, FontFamily, int>;

// A message line changes rarely and a find line at most per key press: a few
// dozen lines cover every frame, the rest are let go oldest first.
constexpr std::size_t kHeldLines = 32;

// Never destroyed, as the font set is not: the textures go with the GL
// context, and no exit handler has anything to free.
std::map<LineKey, LineTexture>& heldLines() {
    static auto* const lines = new std::map<LineKey, LineTexture>();
    return *lines;
}
unsigned long uses = 0;

// Gives 512 for 300, 64 for 64, and 1 for anything up to 1.
int powerOfTwoAtLeast(int side) {
    int power = 1;
    while (power < side) power *= 2;
    return power;
}

LineTexture makeLineTexture(const std::string& utf8, TextStyle style) {
    const TextBitmap bitmap = renderTextBitmap(utf8, style);
    LineTexture line;
    line.width = bitmap.width;
    line.height = bitmap.height;
    line.baseline = bitmap.baseline;
    line.penX = bitmap.penX;
    if (line.width <= 0 || line.height <= 0) return line;
    line.textureWidth = powerOfTwoAtLeast(line.width);
    line.textureHeight = powerOfTwoAtLeast(line.height);
    // Rows bottom first, as GL's t runs up; the padding stays clear.
    std::vector<unsigned char> alpha(std::size_t(line.textureWidth) * line.textureHeight, 0);
    for (int y = 0; y < line.height; ++y)
        std::copy_n(&bitmap.coverage[std::size_t(line.height - 1 - y) * line.width], line.width,
                    &alpha[std::size_t(y) * line.textureWidth]);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are packed bytes; the default alignment of 4 would misread textures 1 or 2 pixels wide.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glGenTextures(1, &line.name);
    glBindTexture(GL_TEXTURE_2D, line.name);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would count
    // as incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, line.textureWidth, line.textureHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 alpha.data());
    glPopClientAttrib();
    return line;
}

void letGoOldest(std::map<LineKey, LineTexture>& lines) {
    while (lines.size() > kHeldLines) {
        auto oldest = lines.begin();
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        if (oldest->second.name != 0) glDeleteTextures(1, &oldest->second.name);
        lines.erase(oldest);
    }
}

}  // namespace

void drawWindowText(float x, float y, const std::string& utf8, TextStyle style) {
    if (utf8.empty()) return;
    std::map<LineKey, LineTexture>& lines = heldLines();
    // Saved before makeLineTexture can run, because that leaves its new texture bound. The matrix
    // stacks are not part of these groups and are popped by hand below.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT | GL_POLYGON_BIT);
    const LineKey key{utf8, style.family, style.pixelSize};
    auto found = lines.find(key);
    if (found == lines.end()) found = lines.emplace(key, makeLineTexture(utf8, style)).first;
    LineTexture& line = found->second;
    line.lastUse = ++uses;
    if (line.name != 0) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_FOG);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, line.name);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

        const WindowSize window = drawnFrameSize();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, window.width, 0, window.height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        // Whole pixels, so that each texel lands on one pixel.
        const float left = std::floor(x + 0.5f) - line.penX;
        // The rows under the baseline go below y: height 20 with baseline 15 at y 100.4 puts the
        // bottom edge at 95.
        const float bottom = std::floor(y + 0.5f) - (line.height - line.baseline);
        // Leaves out the padding: 300 of 512 columns end at s 0.586.
        const float s = float(line.width) / line.textureWidth, t = float(line.height) / line.textureHeight;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(left, bottom);
        glTexCoord2f(s, 0);
        glVertex2f(left + line.width, bottom);
        glTexCoord2f(s, t);
        glVertex2f(left + line.width, bottom + line.height);
        glTexCoord2f(0, t);
        glVertex2f(left, bottom + line.height);
        glEnd();
        // Model-view is still the current mode, so it is popped first; glPopAttrib brings back the
        // caller's matrix mode.
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    }
    glPopAttrib();
    // The line just drawn has the highest count, so the others go before it.
    letGoOldest(lines);
}

int heldTextTextures() { return static_cast<int>(heldLines().size()); }
