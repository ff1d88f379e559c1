/*
 * Turns GLUT's bitmap characters into lists of pixel offsets and joins them into the mask of a
 * whole string. The first textMask call reaches drawBothFonts through glyphsOf, which draws both
 * fonts in a window on a private display, reads every glyph back and shuts GLUT down. Later calls
 * only add up stored offsets and need neither a display nor GL.
 */
#include "bitmap_font.h"

#include "x_session.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <array>
#include <dlfcn.h>
#include <mutex>
#include <stdexcept>

namespace e2e {

namespace {

constexpr int kFirstChar = 32;
constexpr int kLastChar = 255;  // Latin-1, as the program shows file names
constexpr int kCanvas = 64;  // larger than any glyph of either font
// The margin keeps pixels left of or below the raster position, such as descenders, on the canvas;
// they become negative offsets.
constexpr int kOrigin = 16;  // raster position inside the canvas

struct Glyph {
    std::vector<std::pair<int, int>> pixels;
    int advance = 0;
};

using FontGlyphs = std::array<Glyph, kLastChar + 1>;

void* glutFont(BitmapFont font) {
    return font == BitmapFont::Helvetica18 ? GLUT_BITMAP_HELVETICA_18 : GLUT_BITMAP_TIMES_ROMAN_24;
}

// GLUT expects a display callback for a window, but the glyphs are drawn directly, outside its
// event loop.
void ignoreDisplay() {}

Glyph drawGlyph(BitmapFont font, int character) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The colour must be set before the raster position, because glRasterPos captures the current
    // colour for the bitmaps that follow.
    glColor3f(0, 0, 0);
    glRasterPos2i(kOrigin, kOrigin);
    glutBitmapCharacter(glutFont(font), character);
    std::vector<unsigned char> rgb(kCanvas * kCanvas * 3);
    // The window is double-buffered and its buffers are not swapped here, so the drawing is still
    // in the back buffer.
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, as the index calculation below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kCanvas, kCanvas, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    Glyph glyph;
    glyph.advance = glutBitmapWidth(glutFont(font), character);
    // Black on white makes the red byte enough to tell ink from background. Row 0 is the bottom
    // one, so a dark pixel at column 20, row 12 is stored as (4, -4).
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x)
            if (rgb[(static_cast<size_t>(y) * kCanvas + x) * 3] < 128) glyph.pixels.emplace_back(x - kOrigin, y - kOrigin);
    return glyph;
}

FontGlyphs drawFont(BitmapFont font) {
    FontGlyphs glyphs;
    for (int c = kFirstChar; c <= kLastChar; ++c) glyphs[c] = drawGlyph(font, c);
    return glyphs;
}

// GLUT installs Xlib error handlers of its own, and those are process-wide: the harness's (which
// ignores errors about windows that have gone) must be put back afterwards.
struct XHandlers {
    XErrorHandler error = nullptr;
    XIOErrorHandler io = nullptr;
    // Xlib only reveals a handler when it is replaced, so both are swapped out and put straight
    // back.
    static XHandlers current() {
        XHandlers handlers{XSetErrorHandler(nullptr), XSetIOErrorHandler(nullptr)};
        handlers.restore();
        return handlers;
    }
    void restore() const {
        XSetErrorHandler(error);
        XSetIOErrorHandler(io);
    }
};

std::array<FontGlyphs, 2> drawBothFonts() {
    // In the sanitized build the GL driver must stay loaded until exit, so that what it keeps
    // is named (and suppressed) in the leak report.
    std::string driver = ORRELAN_PROGRAM_PRELOAD;
    if (!driver.empty()) dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);

    XHandlers kept = XHandlers::current();
    XSession display;
    display.start(256, 128);
    std::string name = display.displayName;
    std::string program = "e2e-fonts", option = "-display";
    // GLUT takes writable arguments, hence the local strings; -display points it at the private
    // display instead of the one in the environment.
    char* argv[] = {program.data(), option.data(), name.data(), nullptr};
    int argc = 3;
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    glutInitWindowSize(kCanvas, kCanvas);
    int window = glutCreateWindow("e2e fonts");
    glutDisplayFunc(ignoreDisplay);
    glViewport(0, 0, kCanvas, kCanvas);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit equals one pixel, so the raster position lands exactly on pixel (kOrigin, kOrigin).
    glOrtho(0, kCanvas, 0, kCanvas, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);

    std::array<FontGlyphs, 2> fonts = {drawFont(BitmapFont::Helvetica18), drawFont(BitmapFont::TimesRoman24)};
    glutDestroyWindow(window);
    glutExit();
    kept.restore();
    return fonts;
}

const FontGlyphs& glyphsOf(BitmapFont font) {
    static std::once_flag once;
    static std::array<FontGlyphs, 2> fonts;
    // If drawing throws, the flag stays unset and the next call tries again. The index below must
    // match the order in which drawBothFonts lists the fonts.
    std::call_once(once, [] { fonts = drawBothFonts(); });
    return fonts[font == BitmapFont::Helvetica18 ? 0 : 1];
}

}  // namespace

TextMask textMask(BitmapFont font, const std::string& text) {
    const FontGlyphs& glyphs = glyphsOf(font);
    TextMask mask;
    for (char c : text) {
        // Where char is signed, a Latin-1 byte such as 0xE9 would be -23; the cast makes it 233.
        int code = static_cast<unsigned char>(c);
        if (code < kFirstChar || code > kLastChar) throw std::runtime_error("no glyph for character " + std::to_string(code));
        const Glyph& glyph = glyphs[code];
        for (auto [x, y] : glyph.pixels) mask.pixels.emplace_back(x + mask.advance, y);
        mask.advance += glyph.advance;
    }
    // A text of spaces ends here with its advance set and its box left at 0.
    if (mask.pixels.empty()) return mask;
    // Starting from a real pixel keeps 0 out of the box when no ink touches it.
    mask.left = mask.right = mask.pixels.front().first;
    mask.bottom = mask.top = mask.pixels.front().second;
    for (auto [x, y] : mask.pixels) {
        mask.left = std::min(mask.left, x);
        mask.right = std::max(mask.right, x);
        mask.bottom = std::min(mask.bottom, y);
        mask.top = std::max(mask.top, y);
    }
    return mask;
}

}  // namespace e2e
