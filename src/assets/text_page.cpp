#include "assets/text_page.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "assets/regular_file.h"

namespace {

constexpr std::size_t kReadBytes = 64 * 1024;
constexpr int kTabStop = 8;
constexpr char32_t kReplacement = 0xFFFD;

// UTF-8 when the bytes are, a sequence cut off at the end of what was read
// aside; otherwise every byte is its Latin-1 letter.
std::u32string charactersOf(const std::string& bytes) {
    const char* end = nullptr;
    bool utf8 = g_utf8_validate(bytes.data(), gssize(bytes.size()), &end);
    if (!utf8 && bytes.size() == kReadBytes && bytes.data() + bytes.size() - end < 4)
        utf8 = g_utf8_get_char_validated(end, bytes.data() + bytes.size() - end) == gunichar(-2);
    std::u32string text;
    if (utf8) {
        // `end` is where the valid characters stop: the end, or the cut-off sequence.
        for (const char* at = bytes.data(); at < end; at = g_utf8_next_char(at)) text += char32_t(g_utf8_get_char(at));
        if (!text.empty() && text.front() == 0xFEFF) text.erase(0, 1);  // a byte order mark
    } else {
        for (unsigned char byte : bytes) text += char32_t(byte);
    }
    return text;
}

}  // namespace

std::vector<std::u32string> pageLines(const std::string& bytes) {
    std::vector<std::u32string> lines(1);
    int cells = 0;
    auto newLine = [&] {
        lines.emplace_back();
        cells = 0;
    };
    const std::u32string text = charactersOf(bytes);
    for (std::size_t i = 0; i < text.size() && lines.size() <= std::size_t(kPageLines); ++i) {
        char32_t c = text[i];
        if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
        if (c == U'\n' || c == U'\r') {
            newLine();
            continue;
        }
        if (c == U'\t') {
            const int next = (cells / kTabStop + 1) * kTabStop;
            if (next >= kPageColumns) {
                newLine();
                continue;
            }
            lines.back().append(std::size_t(next - cells), U' ');
            cells = next;
            continue;
        }
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) c = kReplacement;
        const int width = characterCells(c);
        if (cells + width > kPageColumns) newLine();
        lines.back() += c;
        cells += width;
    }
    if (lines.size() > std::size_t(kPageLines)) lines.resize(kPageLines);
    return lines;
}

bool renderTextPage(const char* path, RgbCanvas& page) {
    std::FILE* file = openRegularFile(path);
    if (!file) return false;
    std::string bytes(kReadBytes, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed) return false;

    // Margins of a printed page, and the grid of columns and lines inside them.
    const float margin = page.width * 0.07f;
    const float cell = (page.width - 2 * margin) / kPageColumns;
    const float pitch = (page.height - 2 * margin) / kPageLines;
    // A monospace font's advance is about 0.6 of its em.
    const TextStyle style{FontFamily::Monospace, std::max(3, int(std::floor(cell / 0.6f)))};
    const int ascent = lineMetrics(style).ascent;
    const std::vector<std::u32string> lines = pageLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int baseline = int(std::lround(margin + i * pitch)) + ascent;
        paintText(page, int(std::lround(margin)), baseline, lines[i], style, TextColour{0, 0, 0}, cell);
    }
    return true;
}
