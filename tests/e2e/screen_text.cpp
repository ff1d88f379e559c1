#include "screen_text.h"

#include <set>

#include "scene/document_labels.h"
#include "scene/find_bar.h"
#include "scene/message_lines.h"
#include "text/text_layout.h"

namespace e2e {

namespace {

const std::string kCountPrefix = "Object Count: ";
constexpr int kCountX = 20, kCountY = 20;

// Compares columns up to (not including) GL x `clipRight` only, for reading a number digit by digit.
int mismatchesLeftOf(const Image& screen, BitmapFont font, int x, int y, const std::string& text,
                     const PixelTest& ink, int margin, int clipRight) {
    TextMask mask = textMask(font, text);
    std::set<std::pair<int, int>> set(mask.pixels.begin(), mask.pixels.end());
    Rect box = screen.clip(textBox(font, x, y, text, screen.height, margin));
    int mismatches = 0;
    for (int row = box.y; row < box.y + box.height; ++row)
        for (int column = box.x; column < box.x + box.width && column < clipRight; ++column) {
            int glY = screen.height - 1 - row;
            // Mask pixels are offsets from the raster position with y upwards, hence the flipped
            // row.
            bool glyph = set.count({column - x, glY - y}) > 0;
            if (glyph != ink(screen.at(column, row))) ++mismatches;
        }
    return mismatches;
}

}  // namespace

bool isTextPixel(Rgb c) { return isDark(c, 24); }

Rect textBox(BitmapFont font, int x, int y, const std::string& text, int screenHeight, int margin) {
    TextMask mask = textMask(font, text);
    // The font's full line height, so that a wrong text with taller or deeper glyphs is seen too.
    TextMask line = textMask(font, "Ag|j" + text);
    int left = x + std::min(mask.left, 0) - margin;
    // Takes the advance if it reaches further than the ink, so trailing blanks belong to the box.
    int right = x + std::max(mask.right, mask.advance) + margin;
    int bottom = y + line.bottom - margin;
    int top = y + line.top + margin;
    // Both edges are inclusive, hence the + 1.
    return rectFromBottomLeft(left, bottom, right - left + 1, top - bottom + 1, screenHeight);
}

int textMismatches(const Image& screen, BitmapFont font, int x, int y, const std::string& text,
                   const PixelTest& ink, int margin) {
    return mismatchesLeftOf(screen, font, x, y, text, ink, margin, screen.width);
}

bool showsText(const Image& screen, BitmapFont font, int x, int y, const std::string& text, const PixelTest& ink,
               int margin) {
    return textMismatches(screen, font, x, y, text, ink, margin) == 0;
}

std::string readLineEnd(const Image& screen, int x, int y, const std::string& prefix, const std::string& characters,
                        std::size_t longest) {
    int start = x + textMask(BitmapFont::Helvetica18, prefix).advance;
    std::string read;
    for (bool more = true; more && read.size() < longest;) {
        more = false;
        for (std::size_t i = 0; i < characters.size() && !more; ++i) {
            std::string candidate = prefix + read + characters[i];
            int end = x + textMask(BitmapFont::Helvetica18, candidate).advance;
            if (end <= start) continue;
            if (mismatchesLeftOf(screen, BitmapFont::Helvetica18, x, y, candidate, isTextPixel, 3, end) == 0) {
                read += characters[i];
                more = true;
            }
        }
    }
    if (!showsText(screen, BitmapFont::Helvetica18, x, y, prefix + read)) return "?";
    return read;
}

int readObjectCount(const Image& screen) {
    std::string digits = readLineEnd(screen, kCountX, kCountY, kCountPrefix, "0123456789", 9);
    if (digits.empty() || digits == "?") return -1;
    return std::stoi(digits);
}

namespace {

// Where a line rendered alone by the text module has a full glyph pixel, the screen is black,
// and where it leaves the pixel (nearly) clear, the screen is not.
int desktopTextMismatches(const Image& screen, int penX, int baselineRow, const std::string& text, TextStyle style) {
    const TextBitmap bitmap = renderTextBitmap(text, style);
    const int left = penX - bitmap.penX, top = baselineRow - bitmap.baseline + 1;
    constexpr int kMargin = 3;
    int mismatches = 0;
    for (int row = top - kMargin; row < top + bitmap.height + kMargin; ++row)
        for (int column = left - kMargin; column < left + bitmap.width + kMargin; ++column) {
            if (row < 0 || column < 0 || row >= screen.height || column >= screen.width) continue;
            const int y = row - top, x = column - left;
            const bool inside = y >= 0 && x >= 0 && y < bitmap.height && x < bitmap.width;
            const int coverage = inside ? bitmap.coverage[std::size_t(y) * bitmap.width + x] : 0;
            const bool black = isTextPixel(screen.at(column, row));
            if ((coverage >= 250 && !black) || (coverage <= 60 && black)) ++mismatches;
        }
    return mismatches;
}

}  // namespace

int desktopLineMismatches(const Image& screen, int index, const std::string& text, std::string* drawn) {
    const std::string shown = shortenMiddle(text, kMessageLineStyle, screen.width - 2 * kMessageLineLeft);
    if (drawn) *drawn = shown;
    // Screen rows from the top: the baseline of line i is 35 + 20 i pixels below the top edge,
    // less one, as GL's row y is the screen's row height - 1 - y.
    return desktopTextMismatches(screen, kMessageLineLeft, 35 + 20 * index - 1, shown, kMessageLineStyle);
}

bool showsFindLine(const Image& screen, const std::string& text, const std::string& count) {
    const int left = FindBar::leftIn(screen.width), width = FindBar::widthIn(screen.width);
    const int baselineRow = screen.height - 1 - FindBar::baselineIn(screen.height);
    FindBar bar;
    bar.text = text;
    const int countWidth = count.empty() ? 0 : textWidth(count, kFindBarStyle);
    const int room = width - 2 * kFindBarInset - (countWidth > 0 ? countWidth + kFindBarInset : 0);
    if (desktopTextMismatches(screen, left + kFindBarInset, baselineRow, bar.shownText(room), kFindBarStyle) != 0)
        return false;
    return count.empty() ||
           desktopTextMismatches(screen, left + width - kFindBarInset - countWidth, baselineRow, count, kFindBarStyle) == 0;
}

bool showsLabelUnder(const Image& screen, const std::string& name, int centreX, int pageBottomRow) {
    // Below the page: a gap, the backing's padding, then the font's ascent.
    const int penX = centreX - textWidth(name, kLabelStyle) / 2;
    const int baselineRow = pageBottomRow + 6 + lineMetrics(kLabelStyle).ascent;
    constexpr int kSlack = 4;
    for (int dy = -kSlack; dy <= kSlack; ++dy)
        for (int dx = -kSlack; dx <= kSlack; ++dx)
            if (desktopTextMismatches(screen, penX + dx, baselineRow + dy, name, kLabelStyle) == 0) return true;
    return false;
}

bool showsNameLine(const Image& screen, int index, const std::string& text) {
    return desktopLineMismatches(screen, index, text) == 0;
}

std::string readFpsLine(const Image& screen) { return readLineEnd(screen, 20, 50, "FPS: ", "0123456789.", 12); }

bool showsMessageLine(const Image& screen, int index, const std::string& text) {
    return showsText(screen, BitmapFont::Helvetica18, 10, screen.height - 35 - 20 * index, text);
}

std::string readLoadingLine(const Image& screen) {
    const int kLoadingLine = 3;  // away from the lines used beside it
    std::string read = readLineEnd(screen, 10, screen.height - 35 - 20 * kLoadingLine, "Loading ", "0123456789, of", 24);
    // Spaces leave no pixels: as many as fit read after the last figure.
    while (!read.empty() && read.back() == ' ') read.pop_back();
    return read.empty() ? "?" : read;
}

}  // namespace e2e
