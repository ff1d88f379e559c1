// On-screen text helpers: a string at a window position in the 18-point
// Helvetica bitmap font, and numbers as default-formatted stream text.
#pragma once

#include <string>

constexpr int kScreenTextLimit = 103;  // characters drawn at most

// x, y in window pixels, origin bottom left, in the current colour. Leaves the
// model-view matrix current with lighting and depth testing enabled.
void drawScreenText(float x, float y, std::string text);
// How wide drawScreenText draws that text, in pixels.
int bitmapTextWidth(const std::string& text);

// General notation, 6 significant digits: 12 -> "12", 60.24093 -> "60.2409".
std::string formatNumber(float value);
