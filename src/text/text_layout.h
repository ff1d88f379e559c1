// Text through the desktop's fonts: UTF-8 laid out in a line with FreeType
// glyphs from the fonts fontconfig finds, each character from the first font
// of the family's fallback list that has it, and a box for a character no
// installed font has. Measures, shortens and renders into pixel buffers; no
// GL (window_text.h draws on the screen). Safe on any thread: every call
// holds the font set's one lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FontFamily { Sans, Monospace };  // fontconfig's "sans-serif" and "monospace"

struct TextStyle {
    FontFamily family = FontFamily::Sans;
    int pixelSize = 17;  // the em in pixels
};

// The characters of a UTF-8 text: a byte that starts no valid sequence is
// U+FFFD, and so is a control character, so that every byte shows as something.
std::u32string decodeUtf8(const std::string& utf8);
std::string encodeUtf8(const std::u32string& text);

struct LineMetrics {
    int ascent = 0;   // pixels above the baseline the family's first font reaches
    int descent = 0;  // pixels below it
};
LineMetrics lineMetrics(TextStyle style);

// The advance of the whole line in pixels.
int textWidth(const std::string& utf8, TextStyle style);

// The text whole when it is no wider than `width`, else with its middle
// replaced by "…" so that it is: as many characters kept before as after,
// the tail never shorter than the extension (from its last '.', when that
// is shorter than the width's half) so that the kind of file still shows.
std::string shortenMiddle(const std::string& utf8, TextStyle style, int width);

// Coverage of the drawn line, one byte a pixel (0 none, 255 full), rows top first.
struct TextBitmap {
    int width = 0, height = 0;
    int baseline = 0;  // rows from the top edge down to the baseline
    int penX = 0;      // the column where the line's pen starts (a glyph may reach left of it)
    std::vector<unsigned char> coverage;
};
TextBitmap renderTextBitmap(const std::string& utf8, TextStyle style);

// An RGB image being painted, rows top first.
struct RgbCanvas {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // width x height x 3

    RgbCanvas(int width, int height, unsigned char red, unsigned char green, unsigned char blue);
    void fillRect(int x, int y, int rectWidth, int rectHeight, unsigned char red, unsigned char green,
                  unsigned char blue);
};

struct TextColour {
    unsigned char red = 0, green = 0, blue = 0;
};

// Paints the line with its baseline at row `baseline`, starting at column x,
// blending by coverage and clipped to the canvas. With cellWidth above 0 each
// character starts on a grid of that many pixels (two cells for a wide one),
// as on a printed page of fixed columns.
void paintText(RgbCanvas& canvas, int x, int baseline, const std::u32string& text, TextStyle style,
               TextColour colour, float cellWidth = 0);

// How many grid cells a character takes: 2 for East Asian wide ones, else 1.
int characterCells(char32_t character);

// The font file that draws this character in the family, or "" when no
// installed font has it (and the box is drawn).
std::string fontFileFor(char32_t character, FontFamily family);
