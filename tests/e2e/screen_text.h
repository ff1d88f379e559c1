// Reading the program's black bitmap texts back from a capture: a text is shown at a raster
// position when, in its box and a small margin around it, exactly its glyph pixels are black.
// It knows the overlay's fixed lines; it does not recognise arbitrary text.
#pragma once

#include "bitmap_font.h"
#include "screen.h"

#include <string>

namespace e2e {

// The program's text is drawn in pure black; nothing behind it is nearly that dark.
bool isTextPixel(Rgb c);

// Where a text drawn at the raster position (x, y) (GL window coordinates, bottom-left origin)
// can put pixels, with `margin` extra pixels on every side, as a rectangle of a screen that high.
Rect textBox(BitmapFont font, int x, int y, const std::string& text, int screenHeight, int margin = 3);

// Pixels in the text's box where `ink` disagrees with the text's glyphs: 0 when it is shown there
// and nothing else of that colour is near it. The ink is the program's black unless said otherwise.
int textMismatches(const Image& screen, BitmapFont font, int x, int y, const std::string& text,
                   const PixelTest& ink = isTextPixel, int margin = 3);
bool showsText(const Image& screen, BitmapFont font, int x, int y, const std::string& text,
               const PixelTest& ink = isTextPixel, int margin = 3);

// What follows `prefix`, drawn at (x, y) in the overlay's font, made of `characters`: at most
// `longest` of them; "?" when the line does not read as the prefix and such characters.
std::string readLineEnd(const Image& screen, int x, int y, const std::string& prefix, const std::string& characters,
                        std::size_t longest);
// The number in "Object Count: N" at (20, 20); -1 when that line does not read so.
int readObjectCount(const Image& screen);
// What "FPS: " at (20, 50) is followed by: a number, nothing, or "?" when unreadable.
std::string readFpsLine(const Image& screen);

// Message line `index` of the ten in the upper left, as the overlay pass places them.
bool showsMessageLine(const Image& screen, int index, const std::string& text);
// A world of files filling in: what follows "Loading " on its progress line ("312 of 1,000"), or
// "?" when no such line shows. `screen` may be the screen's top rows alone.
std::string readLoadingLine(const Image& screen);
inline bool showsLoadingLine(const Image& screen) { return readLoadingLine(screen) != "?"; }

// A line in the desktop's fonts (a file's name), as the program's text module renders it alone,
// shortened to the screen's width as the overlay does: wherever a glyph covers a pixel fully it
// is black, and no pixel around the glyphs that they leave clear is. `drawn` gets the text as
// shortened, when asked for.
int desktopLineMismatches(const Image& screen, int index, const std::string& text, std::string* drawn = nullptr);
bool showsNameLine(const Image& screen, int index, const std::string& text);
// The find line at the top of the screen with that text typed and that count ("" for none).
bool showsFindLine(const Image& screen, const std::string& text, const std::string& count);
// A document's name under its page, centred on column `centreX`, the page's lowest row
// `pageBottomRow` (from the top); found within a few pixels of where the label belongs.
bool showsLabelUnder(const Image& screen, const std::string& name, int centreX, int pageBottomRow);

}  // namespace e2e
