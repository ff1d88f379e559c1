// Reading what the private display shows: a root-window capture as an RGB image, region queries,
// waiting for a region to change, and saving a capture as PNG. It never draws or sends input.
#pragma once

#include <X11/Xlib.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
    std::string describe() const;  // "(r,g,b)"
};

// Screen pixels, top-left origin, rows growing downwards.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    std::string describe() const;
};

// The program draws with a bottom-left origin (window = screen, since it is full screen).
// A rectangle whose lower-left corner is at GL (x, y), extending `height` rows up:
Rect rectFromBottomLeft(int x, int y, int width, int height, int screenHeight);
int rowFromBottom(int y, int screenHeight);  // screen row of GL row y

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // row-major, top row first
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    Rgb atFromBottom(int x, int y) const { return at(x, height - 1 - y); }  // GL coordinates
    Rect bounds() const { return {0, 0, width, height}; }
    Rect clip(Rect r) const;  // the part of r inside the image
};

Image captureScreen(Display* display);
// Only the rectangle `area` of the screen (clipped to it), for looking often at a part of it.
Image captureScreenArea(Display* display, Rect area);

using PixelTest = std::function<bool(Rgb)>;
bool isDark(Rgb c, int maxChannel = 64);           // e.g. black text, anti-aliasing aside
bool isNear(Rgb a, Rgb b, int tolerance = 8);      // every channel within `tolerance`
int countPixels(const Image& image, Rect region, const PixelTest& test);
Rgb meanColour(const Image& image, Rect region);
// Pixels in `region` where some channel differs by more than `tolerance`.
int countDifferences(const Image& a, const Image& b, Rect region, int tolerance = 0);
bool differsIn(const Image& a, const Image& b, Rect region, int tolerance = 0);
// Pixels in `region` dark in one capture and not in the other: black text that changed, whatever
// the background behind it did.
int countTextDifferences(const Image& a, const Image& b, Rect region, int maxChannel = 64);

// Captures until `region` differs from `reference` (true) or the time-out passes (false);
// `latest` (if given) receives the last capture.
bool waitForRegionChange(Display* display, const Image& reference, Rect region,
                         std::chrono::milliseconds timeout, Image* latest = nullptr, int tolerance = 0);
// Captures until `condition` holds for a capture; `latest` as above.
bool waitForScreen(Display* display, const std::function<bool(const Image&)>& condition,
                   std::chrono::milliseconds timeout, Image* latest = nullptr);

// Writes a PNG (top row first, as on screen) with DevIL; creates missing parent folders.
// Returns false with `error` set on failure.
bool savePng(const Image& image, const std::string& path, std::string* error = nullptr);
enum class ImageFormat { Png, Jpeg };  // JPEG at quality 85, for small pictures
bool saveImage(const Image& image, const std::string& path, ImageFormat format, std::string* error = nullptr);

}  // namespace e2e
