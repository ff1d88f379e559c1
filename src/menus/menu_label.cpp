#include "menus/menu_label.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The label font's ink reaches 17 rows above the baseline (the top of "T" and
// "l") and 5 below it (the tail of "g"); lines follow at the font's height.
const int kInkAbove = 17;
const int kInkBelow = 5;
const int kMargin = 8;  // between the ink and the rim, so that no letter touches it

int linePitch() { return glutBitmapHeight(menuLabelFont()); }

}  // namespace

void* menuLabelFont() { return GLUT_BITMAP_TIMES_ROMAN_24; }

int menuLabelWidth(const std::string& text) {
    return glutBitmapLength(menuLabelFont(), reinterpret_cast<const unsigned char*>(text.c_str()));
}

std::vector<std::string> twoLineLabel(const std::string& label) {
    std::vector<std::string> best = {label};
    int narrowest = menuLabelWidth(label);
    for (std::size_t space = label.find(' '); space != std::string::npos; space = label.find(' ', space + 1)) {
        std::string first = label.substr(0, space), second = label.substr(space + 1);
        int wider = std::max(menuLabelWidth(first), menuLabelWidth(second));
        if (wider < narrowest && !first.empty() && !second.empty()) {
            narrowest = wider;
            best = {first, second};
        }
    }
    return best;
}

int menuLineBaseline(std::size_t index, std::size_t count) {
    const int pitch = linePitch();
    const int inkHeight = kInkAbove + kInkBelow + pitch * static_cast<int>(count - 1);
    return inkHeight / 2 - kInkAbove - pitch * static_cast<int>(index);
}

// A line is drawn from its centre less half its width (rounded down), so its
// right edge is the farther one.
int menuLabelReach(const std::vector<std::string>& lines) {
    double reach = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int width = menuLabelWidth(lines[i]);
        const int baseline = menuLineBaseline(i, lines.size());
        const int across = width - width / 2;
        const int up = std::max(std::abs(baseline + kInkAbove), std::abs(baseline - kInkBelow));
        reach = std::max(reach, std::hypot(across, up));
    }
    return static_cast<int>(std::ceil(reach)) + kMargin;
}

std::string cutToDiameter(const std::string& text, float radius) {
    std::string cut = text;
    while (2 * radius <= menuLabelWidth(cut) && !cut.empty()) cut.pop_back();
    return cut;
}
