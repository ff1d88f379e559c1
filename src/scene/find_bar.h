// FindBar: what the find line shows at the top of the screen while it is
// open: the typed text with a caret, and the count of its matches.
#pragma once

#include <string>

#include "text/text_layout.h"

constexpr TextStyle kFindBarStyle{FontFamily::Sans, 17};
constexpr int kFindBarTop = 6;       // pixels from the window's top edge
constexpr int kFindBarHeight = 30;
constexpr int kFindBarWidest = 640;
constexpr int kFindBarInset = 10;    // from the bar's edges to its text

struct FindBar {
    bool open = false;
    std::string text;     // as typed, UTF-8
    std::string count;    // "2 of 4", or empty
    bool nothingFound = false;

    // The bar's left edge and width in a window that wide.
    static int leftIn(int windowWidth);
    static int widthIn(int windowWidth);
    // Window pixels from the bottom of the line's baseline.
    static int baselineIn(int windowHeight);
    // What the text part shows: "Find: ", the text and a caret, shortened
    // from the front so that the end being typed stays in view.
    std::string shownText(int room) const;
    void draw() const;
};
