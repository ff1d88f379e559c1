// The program's icon: a window onto the world (sky over a ground grid, two standing pages),
// drawn at any size from shapes, for the desktop's menus and the software centre.
// Pure generation: make_icon.cpp writes the files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace icon {

// Straight (not premultiplied) RGBA, row 0 at the top.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    RgbaImage(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
};

// Small sizes drop the detail that would only blur: text lines on the pages, the finer grid.
RgbaImage makeIcon(int size);

// Writes `image` as a PNG with DevIL; returns false (with a message on stderr) on failure.
bool writePng(const std::string& path, const RgbaImage& image);

}  // namespace icon
