// The text module against FreeType and fontconfig themselves: which font draws each script,
// the box for what no font has, and shortening a long name to a width.
#include "text/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

constexpr TextStyle kStyle{FontFamily::Sans, 17};
constexpr char32_t kNoFontHasIt = 0x0378;  // unassigned in Greek and Coptic

int inkCount(const TextBitmap& bitmap) {
    int ink = 0;
    for (unsigned char c : bitmap.coverage) ink += c > 127;
    return ink;
}

// The character's glyph as FreeType alone renders it from the file, at the style's size.
std::vector<unsigned char> freeTypeGlyph(const std::string& file, char32_t character, int* width, int* rows) {
    FT_Library library;
    FT_Face face;
    std::vector<unsigned char> coverage;
    // When the library, the font or the character fails to load, the result is empty and *width
    // and *rows keep the caller's values.
    if (FT_Init_FreeType(&library) != 0) return coverage;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, kStyle.pixelSize);
        if (FT_Load_Char(face, character, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& b = face->glyph->bitmap;
            *width = int(b.width);
            *rows = int(b.rows);
            // Rows lie pitch bytes apart, which may be more than the width, so the padding is left
            // out. The copy must come before FT_Done_Face, which frees the glyph's bitmap.
            for (unsigned y = 0; y < b.rows; ++y)
                for (unsigned x = 0; x < b.width; ++x) coverage.push_back(b.buffer[y * b.pitch + x]);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return coverage;
}

// The rows and columns of a lone character's bitmap that hold any ink, as FreeType's own bitmap.
std::vector<unsigned char> trimmed(const TextBitmap& bitmap, int* width, int* rows) {
    // The bounds start inside out, so the first inked pixel sets all four. With no ink they stay
    // so: nothing is copied, and *width comes out as minus the bitmap's width.
    int left = bitmap.width, right = -1, top = bitmap.height, bottom = -1;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.coverage[y * bitmap.width + x] != 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    std::vector<unsigned char> inner;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) inner.push_back(bitmap.coverage[y * bitmap.width + x]);
    *width = right - left + 1;
    *rows = bottom - top + 1;
    return inner;
}

}  // namespace

// Takes each character's pixels by two routes, the text module's bitmap and FreeType's own from
// the font file the module names. Both are trimmed to their ink, so the glyph's shape is compared
// and not its placement.
TEST(TextLayout, EveryScriptIsDrawnWithAFontThatHasItsCharacters) {
    struct ScriptCase {
        const char* name;
        const char* text;
        bool needsAnotherFont;  // beyond the sans-serif family's first font
    };
    const ScriptCase cases[] = {
        {"Latin", u8"Café", false},    {"Greek", u8"Ωμέγα", false}, {"Cyrillic", u8"Привет", false},
        {"Japanese", u8"日本の海", true}, {"Chinese", u8"中文", true},
    };
    // The font of a plain 'A' stands for the family's first font; a character counts as needing
    // another when its file differs from this one.
    const std::string first = fontFileFor(U'A', FontFamily::Sans);
    ASSERT_NE(first, "") << "no sans-serif font at all";
    for (const ScriptCase& c : cases) {
        for (char32_t character : decodeUtf8(c.text)) {
            const std::string file = fontFileFor(character, FontFamily::Sans);
            ASSERT_NE(file, "") << c.name << " U+" << std::hex << unsigned(character) << " has no font";
            EXPECT_EQ(file != first, c.needsAnotherFont) << c.name << ": " << file;
            // The very glyph FreeType draws from that font, not a box or a neighbour's.
            int width = 0, rows = 0, expectedWidth = 0, expectedRows = 0;
            const std::vector<unsigned char> drawn =
                trimmed(renderTextBitmap(encodeUtf8(std::u32string(1, character)), kStyle), &width, &rows);
            std::vector<unsigned char> expected = freeTypeGlyph(file, character, &expectedWidth, &expectedRows);
            int eWidth = 0, eRows = 0;
            // FreeType's bitmap may have blank edge rows or columns too, so it goes through the
            // same trimming. The two zeros are fields that trimmed does not read.
            TextBitmap alone{expectedWidth, expectedRows, 0, 0, expected};
            expected = trimmed(alone, &eWidth, &eRows);
            EXPECT_EQ(width, eWidth) << c.name;
            EXPECT_EQ(rows, eRows) << c.name;
            EXPECT_EQ(drawn, expected) << c.name << " U+" << std::hex << unsigned(character);
        }
    }
}

TEST(TextLayout, ACharacterNoFontHasIsAVisibleBox) {
    EXPECT_EQ(fontFileFor(kNoFontHasIt, FontFamily::Sans), "");
    const std::string text = "a" + encodeUtf8(std::u32string(1, kNoFontHasIt)) + "b";
    const TextBitmap with = renderTextBitmap(text, kStyle);
    // Measuring against the two letters alone leaves the extra width and ink to the middle
    // character.
    const TextBitmap without = renderTextBitmap("ab", kStyle);
    EXPECT_GT(with.width, without.width + 4) << "the box takes room";
    EXPECT_GT(inkCount(with), inkCount(without) + 20) << "the box is drawn";
    // A hollow box: ink on its sides, none in its middle.
    const int boxMiddle = with.penX + textWidth("a", kStyle) + (with.width - without.width) / 2;
    // Rows count downward, so this is above the baseline: 17 * 36 / 100 is 6 in whole numbers, six
    // rows up. The column tested lies past the "a" by half of the width the box added.
    const int middleRow = with.baseline - kStyle.pixelSize * 36 / 100;
    EXPECT_EQ(with.coverage[middleRow * with.width + boxMiddle], 0);
    int inkInRow = 0;
    for (int x = 0; x < with.width; ++x) inkInRow += with.coverage[middleRow * with.width + x] > 127;
    EXPECT_GE(inkInRow, 2);
}

TEST(TextLayout, BrokenBytesAndControlCharactersShowAsReplacementCharacters) {
    EXPECT_EQ(decodeUtf8("caf\xc3\xa9"), U"café");
    // 0xE9 is é in Latin-1, but in UTF-8 it opens a three-byte sequence. Cut off by the end of the
    // string, it gives one replacement character.
    EXPECT_EQ(decodeUtf8("caf\xe9"), U"caf\uFFFD");
    EXPECT_EQ(decodeUtf8("a\nb\x7f"), U"a\uFFFDb\uFFFD");
    EXPECT_EQ(decodeUtf8("\xc0\xaf"), U"\uFFFD\uFFFD");  // an overlong '/'
    EXPECT_EQ(encodeUtf8(U"日本"), u8"日本");
}

TEST(TextLayout, ALongNameIsShortenedInTheMiddleKeepingItsExtension) {
    const std::string stem = "A holiday photograph from the summer of two thousand and twenty-three, taken on the "
                             "beach at sunset with the whole family standing in a row, everyone smiling, the dog "
                             "running off to the left, all under a clear sky!";
    const std::string name = stem + ".jpeg";
    ASSERT_EQ(decodeUtf8(name).size(), 219u);
    struct ShortenCase {
        std::string text;
        int width;
    };
    // Short and long extensions are paired with several limits. Each text needs a full stop,
    // because the extension check below takes a substring from the last one.
    const ShortenCase cases[] = {{name, 1004}, {name, 1900}, {name, 300}, {u8"日本の海 2023 " + name, 600},
                                 {"short.txt", 1004}, {stem + ".iiiiiiiiiiiiiiiiiiiiiiiiiiiiii", 400},
                                 {name + ".with-a-long-extension-that-is-nearly-the-whole-name", 400}};
    for (const ShortenCase& c : cases) {
        const std::string shown = shortenMiddle(c.text, kStyle, c.width);
        const int whole = textWidth(c.text, kStyle);
        if (whole <= c.width) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        EXPECT_LE(textWidth(shown, kStyle), c.width) << shown;
        // At most three times the font size may go unused: 3 * 17 = 51 pixels, so at a limit of
        // 1004 a shortened name must be wider than 953.
        EXPECT_GT(textWidth(shown, kStyle), c.width - 3 * kStyle.pixelSize) << "room left over: " << shown;
        const std::u32string text = decodeUtf8(c.text), cut = decodeUtf8(shown);
        const std::size_t ellipsis = cut.find(U'…');
        ASSERT_NE(ellipsis, std::u32string::npos) << shown;
        EXPECT_EQ(text.compare(0, ellipsis, cut, 0, ellipsis), 0) << "the head is the name's start";
        // Counted in characters, not bytes: "abc…xyz" has size 7 with its ellipsis at 3, which
        // leaves a tail of 3.
        const std::size_t tail = cut.size() - ellipsis - 1;
        EXPECT_EQ(text.compare(text.size() - tail, tail, cut, ellipsis + 1, tail), 0) << "the tail is its end";
        const std::size_t dot = text.rfind(U'.');
        // The whole extension is demanded only when it takes less than half the width, so under
        // 200 pixels at a limit of 400. Otherwise head and tail may differ by one character at
        // most; the smaller is taken from the larger because the sizes are unsigned.
        if (c.width > 2 * textWidth(encodeUtf8(text.substr(dot)), kStyle))
            EXPECT_GE(tail, text.size() - dot) << "the extension is kept: " << shown;
        else
            EXPECT_LE(ellipsis > tail ? ellipsis - tail : tail - ellipsis, 1u) << "evenly cut: " << shown;
    }
}

TEST(TextLayout, PaintedTextInksTheCanvasBetweenItsLineAndTheBaseline) {
    RgbCanvas canvas(200, 40, 255, 255, 255);
    paintText(canvas, 10, 30, U"Hello", kStyle, TextColour{0, 0, 0});
    const LineMetrics line = lineMetrics(kStyle);
    // Rows run downward, so top becomes the smallest inked y. Reading red alone is enough, as
    // black on white keeps the three channels alike.
    int top = canvas.height, bottom = -1, right = -1;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (canvas.rgb[(y * canvas.width + x) * 3] < 128) top = std::min(top, y), bottom = std::max(bottom, y),
                                                             right = std::max(right, x);
    EXPECT_LT(bottom, 30) << "nothing of 'Hello' goes below the baseline";
    EXPECT_GE(top, 30 - line.ascent);
    // The text starts at x 10, so its last ink should lie near 10 plus its width; the 3 pixels
    // allow for the gap beside the final letter.
    EXPECT_NEAR(right, 10 + textWidth("Hello", kStyle), 3);
    // On a grid of cells every character starts on its cell, whatever its own advance.
    RgbCanvas grid(200, 40, 255, 255, 255);
    // The last argument is the cell width, so the letters belong at 0, 40, 80 and 120. The search
    // below covers the left half of each cell, columns 40 to 59 for the second.
    paintText(grid, 0, 30, U"iiii", TextStyle{FontFamily::Monospace, 17}, TextColour{0, 0, 0}, 40);
    int inkedCells = 0;
    for (int cell = 0; cell < 4; ++cell) {
        bool ink = false;
        for (int x = cell * 40; x < cell * 40 + 20; ++x)
            for (int y = 0; y < 40; ++y) ink = ink || grid.rgb[(y * 200 + x) * 3] < 128;
        inkedCells += ink;
    }
    EXPECT_EQ(inkedCells, 4);
}

// The decoding worker paints pages while the GL thread draws the name line: one font set serves
// both, and every thread gets the pixels one thread alone gets.
TEST(TextLayout, ThreadsRenderingAtOnceGetWhatOneThreadGets) {
    const std::string texts[] = {u8"Ωμέγα Привет", u8"日本の海 2023.png", "plain ASCII, a little longer"};
    std::vector<std::vector<unsigned char>> alone;
    for (const std::string& text : texts) alone.push_back(renderTextBitmap(text, TextStyle{FontFamily::Sans, 23}).coverage);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const int i = (t + round) % 3;
                // Even rounds use 23, the only size with a reference to compare; odd rounds use 24
                // for thread 0 up to 27 for thread 3.
                const int size = 23 + (round % 2) * (t + 1);  // new sizes too, rendered while others read
                const TextBitmap bitmap = renderTextBitmap(texts[i], TextStyle{FontFamily::Sans, size});
                if (size == 23 && bitmap.coverage != alone[i]) ++wrong;
                RgbCanvas canvas(300, 40, 255, 255, 255);
                // The canvas is this thread's own and its pixels are not compared; the call adds
                // painting in a second family to the concurrent work.
                paintText(canvas, 0, 30, decodeUtf8(texts[i]), TextStyle{FontFamily::Monospace, size}, TextColour{});
            }
        });
    // Joined before the count is read, and before the locals that the threads hold by reference go
    // out of scope.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
