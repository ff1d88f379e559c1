/*
 * Decodes UTF-8 into code points and places them on one line by adding glyph advances, with no
 * kerning or shaping between neighbours. Measuring, shortening and drawing take their glyphs from
 * one shared font set and hold its lock for the whole call. That lock is a plain mutex, so a
 * function holding it must not call another that takes it; shortenMiddle, for one, sums advances
 * itself. Drawing yields either a coverage bitmap sized to fit its line or pixels blended into a
 * clipped RGB canvas.
 */
#include "text/text_layout.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "text/font_set.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kEllipsis = 0x2026;

// The caller must already hold fonts.lock. Entry i belongs to character i, so a range of
// characters is measured by summing the same range here.
std::vector<int> advancesOf(FontSet& fonts, const std::u32string& text, TextStyle style) {
    std::vector<int> advances;
    advances.reserve(text.size());
    for (char32_t c : text) advances.push_back(fonts.glyph(style.family, style.pixelSize, c).advance);
    return advances;
}

int sum(const std::vector<int>& values, std::size_t from, std::size_t to) {
    int total = 0;
    for (std::size_t i = from; i < to; ++i) total += values[i];
    return total;
}

// Adding 127 before the division rounds to the nearest value: channel 200 under ink 0 at coverage
// 128 gives (25400 + 127) / 255 = 100. Coverage 0 keeps the channel and 255 replaces it with the
// ink.
void blend(unsigned char& channel, unsigned char ink, unsigned coverage) {
    channel = static_cast<unsigned char>((channel * (255 - coverage) + ink * coverage + 127) / 255);
}

}  // namespace

std::u32string decodeUtf8(const std::string& utf8) {
    std::u32string text;
    const char* at = utf8.data();
    const char* end = at + utf8.size();
    while (at < end) {
        gunichar c = g_utf8_get_char_validated(at, end - at);
        // GLib returns -1 for an invalid sequence and -2 for one cut short by the end. Stepping a
        // single byte then retries from the next one, so a final E2 80 becomes two U+FFFD.
        if (c == gunichar(-1) || c == gunichar(-2)) {
            text += kReplacement;
            ++at;
            continue;
        }
        text += (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) ? kReplacement : char32_t(c);
        at = g_utf8_next_char(at);
    }
    return text;
}

std::string encodeUtf8(const std::u32string& text) {
    std::string utf8;
    for (char32_t c : text) {
        char bytes[6];
        utf8.append(bytes, g_unichar_to_utf8(gunichar(c), bytes));
    }
    return utf8;
}

int characterCells(char32_t character) { return g_unichar_iswide(gunichar(character)) ? 2 : 1; }

LineMetrics lineMetrics(TextStyle style) {
    FontSet& fonts = theFontSet();
    std::lock_guard<std::mutex> hold(fonts.lock);
    return fonts.metrics(style.family, style.pixelSize);
}

int textWidth(const std::string& utf8, TextStyle style) {
    FontSet& fonts = theFontSet();
    std::lock_guard<std::mutex> hold(fonts.lock);
    const std::vector<int> advances = advancesOf(fonts, decodeUtf8(utf8), style);
    return sum(advances, 0, advances.size());
}

std::string shortenMiddle(const std::string& utf8, TextStyle style, int width) {
    FontSet& fonts = theFontSet();
    std::lock_guard<std::mutex> hold(fonts.lock);
    const std::u32string text = decodeUtf8(utf8);
    const std::vector<int> advances = advancesOf(fonts, text, style);
    const std::size_t count = text.size();
    // The caller's bytes go back untouched here, whereas a shortened text is re-encoded and
    // carries U+FFFD for each bad byte it keeps.
    if (sum(advances, 0, count) <= width) return utf8;

    const int ellipsis = fonts.glyph(style.family, style.pixelSize, kEllipsis).advance;
    std::size_t extension = 0;
    const std::size_t dot = text.rfind(U'.');
    if (dot != std::u32string::npos && dot > 0 && sum(advances, dot, count) < width / 2) extension = count - dot;

    // The most characters kept, split evenly but never cutting into the extension.
    std::size_t bestHead = 0, bestTail = 0;
    // With glyphs and ellipsis 10 pixels wide, "abcdefghij.png" at width 100 has an extension of
    // 4: kept 4 to 9 fit, 9 as head 5 and tail 4, and kept 10 needs 110, giving "abcde….png". Each
    // step lengthens one end by one character, so the first misfit ends the search.
    for (std::size_t kept = 1; kept < count; ++kept) {
        const std::size_t tail = std::max(extension, kept / 2);
        if (tail > kept) continue;
        const std::size_t head = kept - tail;
        if (sum(advances, 0, head) + ellipsis + sum(advances, count - tail, count) > width) break;
        bestHead = head;
        bestTail = tail;
    }
    std::u32string shortened = text.substr(0, bestHead);
    shortened += kEllipsis;
    // When nothing fitted, both ends are 0 and substr(count) is a valid empty tail, leaving the
    // ellipsis alone.
    shortened += text.substr(count - bestTail);
    return encodeUtf8(shortened);
}

TextBitmap renderTextBitmap(const std::string& utf8, TextStyle style) {
    FontSet& fonts = theFontSet();
    std::lock_guard<std::mutex> hold(fonts.lock);
    const std::u32string text = decodeUtf8(utf8);
    const LineMetrics line = fonts.metrics(style.family, style.pixelSize);
    int left = 0, right = 0, top = line.ascent, bottom = line.descent, pen = 0;
    std::vector<const Glyph*> glyphs;
    for (char32_t c : text) {
        const Glyph& glyph = fonts.glyph(style.family, style.pixelSize, c);
        // The second pass reads these glyphs again through the pointers, so the references must
        // stay valid while later characters are looked up.
        glyphs.push_back(&glyph);
        left = std::min(left, pen + glyph.left);
        right = std::max({right, pen + glyph.left + glyph.width, pen + glyph.advance});
        top = std::max(top, glyph.top);
        bottom = std::max(bottom, glyph.height - glyph.top);
        pen += glyph.advance;
    }
    TextBitmap bitmap;
    bitmap.width = right - left;
    bitmap.height = top + bottom;
    bitmap.baseline = top;
    bitmap.penX = -left;
    bitmap.coverage.assign(std::size_t(bitmap.width) * bitmap.height, 0);
    pen = bitmap.penX;
    for (const Glyph* glyph : glyphs) {
        for (int y = 0; y < glyph->height; ++y) {
            const int row = bitmap.baseline - glyph->top + y;
            for (int x = 0; x < glyph->width; ++x) {
                // Needs no clipping, as the first pass widened the bitmap to hold every glyph.
                // Where neighbours overlap the stronger coverage wins; a sum could overflow the
                // byte.
                unsigned char& covered = bitmap.coverage[std::size_t(row) * bitmap.width + pen + glyph->left + x];
                covered = std::max(covered, glyph->coverage[std::size_t(y) * glyph->width + x]);
            }
        }
        pen += glyph->advance;
    }
    return bitmap;
}

RgbCanvas::RgbCanvas(int canvasWidth, int canvasHeight, unsigned char red, unsigned char green,
                     unsigned char blue)
    : width(canvasWidth), height(canvasHeight) {
    rgb.resize(std::size_t(width) * height * 3);
    fillRect(0, 0, width, height, red, green, blue);
}

void RgbCanvas::fillRect(int x, int y, int rectWidth, int rectHeight, unsigned char red, unsigned char green,
                         unsigned char blue) {
    // Only the part inside the canvas is visited: x -5 with width 20 fills columns 0 to 14 of a
    // wide enough canvas, and a rectangle wholly outside fills nothing.
    for (int row = std::max(0, y); row < std::min(height, y + rectHeight); ++row)
        for (int column = std::max(0, x); column < std::min(width, x + rectWidth); ++column) {
            unsigned char* pixel = &rgb[(std::size_t(row) * width + column) * 3];
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
        }
}

void paintText(RgbCanvas& canvas, int x, int baseline, const std::u32string& text, TextStyle style,
               TextColour colour, float cellWidth) {
    FontSet& fonts = theFontSet();
    std::lock_guard<std::mutex> hold(fonts.lock);
    int pen = x, cells = 0;
    for (char32_t c : text) {
        const Glyph& glyph = fonts.glyph(style.family, style.pixelSize, c);
        // Rounding from the cell count rather than adding rounded steps keeps the error from
        // growing: cells of 7.4 pixels start at 0, 7, 15 and 22.
        if (cellWidth > 0) pen = x + int(std::lround(cells * cellWidth));
        for (int y = 0; y < glyph.height; ++y) {
            const int row = baseline - glyph.top + y;
            if (row < 0 || row >= canvas.height) continue;
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int column = pen + glyph.left + gx;
                const unsigned coverage = glyph.coverage[std::size_t(y) * glyph.width + gx];
                if (column < 0 || column >= canvas.width || coverage == 0) continue;
                unsigned char* pixel = &canvas.rgb[(std::size_t(row) * canvas.width + column) * 3];
                blend(pixel[0], colour.red, coverage);
                blend(pixel[1], colour.green, coverage);
                blend(pixel[2], colour.blue, coverage);
            }
        }
        pen += glyph.advance;
        cells += characterCells(c);
    }
}

std::string fontFileFor(char32_t character, FontFamily family) {
    FontSet& fonts = theFontSet();
    std::lock_guard<std::mutex> hold(fonts.lock);
    FontSet::Face* face = fonts.faceFor(family, character);
    return face ? face->file : "";
}
