/*
 * Paints a one-line field near the window's top, working out its place afresh from the window size
 * on each draw. draw() takes edges and baseline from the static helpers, reserves space for the
 * count at the right, and gives shownText() the rest. Heights run upward from the window's bottom.
 */
#include "scene/find_bar.h"

#include <GL/gl.h>

#include <algorithm>

#include "overlay/overlay_shapes.h"
#include "text/window_text.h"
#include "window/window_size.h"

// A 500-pixel window gives 460, a 1000-pixel one 640, and 40 or less gives 0 instead of a negative
// width.
int FindBar::widthIn(int windowWidth) { return std::max(0, std::min(kFindBarWidest, windowWidth - 40)); }

int FindBar::leftIn(int windowWidth) { return (windowWidth - widthIn(windowWidth)) / 2; }

int FindBar::baselineIn(int windowHeight) {
    const LineMetrics metrics = lineMetrics(kFindBarStyle);
    const int middle = windowHeight - kFindBarTop - kFindBarHeight / 2;
    // With ascent 16 and descent 4, the baseline lies 6 below the middle.
    return middle - (metrics.ascent - metrics.descent) / 2;
}

std::string FindBar::shownText(int room) const {
    const std::string lead = "Find: ";
    std::string shown = lead + text + "|";
    if (textWidth(shown, kFindBarStyle) <= room) return shown;
    // Characters off the front of the text until the rest fits after "…".
    std::u32string rest = decodeUtf8(text);
    // Whole code points go, so no UTF-8 sequence is split. When even an empty rest is too wide,
    // that shortest form is returned anyway.
    while (!rest.empty()) {
        rest.erase(0, 1);
        shown = lead + u8"…" + encodeUtf8(rest) + "|";
        if (textWidth(shown, kFindBarStyle) <= room) break;
    }
    return shown;
}

void FindBar::draw() const {
    if (!open) return;
    const WindowSize window = drawnFrameSize();
    const int left = leftIn(window.width), width = widthIn(window.width);
    const int top = window.height - kFindBarTop;
    glDisable(GL_DEPTH_TEST);
    drawRect(left - 1, top - kFindBarHeight - 1, left + width + 1, top + 1, 0.3f, 0.3f, 0.3f, 1);
    // A text no name holds turns the field pink, the text staying black to read.
    if (nothingFound)
        drawRect(left, top - kFindBarHeight, left + width, top, 1, 0.86f, 0.86f, 1);
    else
        drawRect(left, top - kFindBarHeight, left + width, top, 1, 1, 1, 1);
    const int baseline = baselineIn(window.height);
    const int countWidth = count.empty() ? 0 : textWidth(count, kFindBarStyle);
    // A 640-pixel bar with a 50-pixel count leaves 640 - 20 - 60 = 560.
    const int room = width - 2 * kFindBarInset - (countWidth > 0 ? countWidth + kFindBarInset : 0);
    glColor3f(0, 0, 0);
    drawWindowText(static_cast<float>(left + kFindBarInset), static_cast<float>(baseline), shownText(room),
                   kFindBarStyle);
    if (countWidth > 0)
        drawWindowText(static_cast<float>(left + width - kFindBarInset - countWidth), static_cast<float>(baseline),
                       count, kFindBarStyle);
    glEnable(GL_DEPTH_TEST);
}
