/*
 * Makes a card in two steps: cardText gathers the strings from the path, the kind and the file's
 * status, and renderCard paints them. All sizes are fractions of the page's sides, so a card keeps
 * its layout at any resolution. Text is wrapped or shortened to the width between the margins.
 */
#include "assets/card.h"

#include <glib.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>

namespace {

std::string baseName(const std::string& path) {
    std::string name = path;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    return name.substr(name.find_last_of('/') + 1);
}

// The name in lines no wider than `width`, broken between characters, at
// most `lines` of them; the last one shortened in the middle when more is left.
std::vector<std::string> wrapped(const std::string& name, TextStyle style, int width, std::size_t lines) {
    // Working on code points keeps a break from splitting a UTF-8 sequence.
    const std::u32string text = decodeUtf8(name);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size() && out.size() < lines) {
        if (out.size() + 1 == lines) {
            out.push_back(shortenMiddle(encodeUtf8(text.substr(start)), style, width));
            break;
        }
        // Each line takes at least one character, even one wider than the line, so the loop always
        // advances.
        std::size_t end = start + 1;
        while (end < text.size() && textWidth(encodeUtf8(text.substr(start, end + 1 - start)), style) <= width) ++end;
        out.push_back(encodeUtf8(text.substr(start, end - start)));
        start = end;
    }
    return out;
}

}  // namespace

CardText cardText(const char* path, const MimeKind& kind) {
    CardText text;
    text.name = baseName(path);
    text.kind = kind.description;
    if (kind.folder) {
        text.badge = "Folder";
        return text;
    }
    struct stat status;
    // When stat fails the size stays empty, and renderCard leaves that line out.
    if (stat(path, &status) == 0) {
        text.size = takeGlibString(g_format_size(std::uint64_t(status.st_size)));
        // "12.3 kB" with a plain space, as every other line writes it.
        for (std::size_t at; (at = text.size.find("\xc2\xa0")) != std::string::npos;) text.size.replace(at, 2, " ");
    }
    const std::size_t dot = text.name.find_last_of('.');
    // A leading dot, as in ".profile", starts no extension. The limit of 6 counts the dot, so
    // "a.xhtml" gets a badge and "a.backup" gets none.
    if (dot != std::string::npos && dot > 0 && text.name.size() - dot <= 6) {
        text.badge = takeGlibString(g_utf8_strup(text.name.c_str() + dot + 1, -1));
    }
    return text;
}

void renderCard(const CardText& text, bool folder, RgbCanvas& page) {
    const int w = page.width, h = page.height;
    const int margin = int(std::lround(w * 0.08));
    // A band across the top, a folder's warm, a file's cool, the badge in it.
    const int band = int(std::lround(h * 0.26));
    if (folder)
        page.fillRect(0, 0, w, band, 238, 206, 120);
    else
        page.fillRect(0, 0, w, band, 196, 212, 232);
    // The lower bound keeps the font size usable on a very small page, where the fraction would
    // round to almost nothing.
    const TextStyle badge{FontFamily::Sans, std::max(4, int(std::lround(w * 0.16)))};
    const std::string badgeText = shortenMiddle(text.badge, badge, w - 2 * margin);
    // The baseline lies 30% of the band's height above its lower edge, which leaves room for
    // descenders.
    paintText(page, margin, band - int(std::lround(band * 0.3)), decodeUtf8(badgeText), badge, TextColour{40, 50, 70});

    const TextStyle nameStyle{FontFamily::Sans, std::max(3, int(std::lround(w * 0.06)))};
    const int pitch = int(std::lround(nameStyle.pixelSize * 1.3));
    int baseline = band + margin + nameStyle.pixelSize;
    for (const std::string& line : wrapped(text.name, nameStyle, w - 2 * margin, 6)) {
        paintText(page, margin, baseline, decodeUtf8(line), nameStyle, TextColour{0, 0, 0});
        baseline += pitch;
    }
    const TextStyle detail{FontFamily::Sans, std::max(3, int(std::lround(w * 0.045)))};
    baseline += pitch / 2;
    for (const std::string& line : {text.kind, text.size}) {
        // An empty line is skipped before the baseline moves, so it leaves no gap.
        if (line.empty()) continue;
        paintText(page, margin, baseline, decodeUtf8(shortenMiddle(line, detail, w - 2 * margin)), detail,
                  TextColour{70, 70, 70});
        baseline += int(std::lround(detail.pixelSize * 1.4));
    }
}
