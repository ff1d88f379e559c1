// The pixels of GLUT's bitmap fonts as the program draws its texts with them (18-pt Helvetica for
// the overlay lines, 24-pt Times Roman for menu labels), and the mask of a whole string. It never reads the screen.
//
// The glyphs come from GLUT itself: once per process they are drawn with glutBitmapCharacter in a
// small window on a display of their own, read back and kept; GLUT is shut down again right after,
// so the test process keeps no window or GL state.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace e2e {

enum class BitmapFont { Helvetica18, TimesRoman24 };

// Set pixels relative to the raster position: x to the right, y upwards (GL's window orientation).
struct TextMask {
    std::vector<std::pair<int, int>> pixels;
    int advance = 0;                          // where the next character's raster position would be
    int left = 0, right = 0, bottom = 0, top = 0;  // bounding box, inclusive; all 0 for an empty mask
    bool empty() const { return pixels.empty(); }
};

// The mask of `text` drawn from one raster position, character by character (printable ASCII).
// Throws std::runtime_error when GLUT could not be started.
TextMask textMask(BitmapFont font, const std::string& text);

}  // namespace e2e
