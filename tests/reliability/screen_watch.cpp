/*
 * Copies the X root window into an Image, polls such copies against a caller's condition, and
 * compares two of them byte for byte. watchScreen takes a fresh capture through grabScreen on each
 * poll and hands it to the condition, while identicalIn works on captures its caller has kept.
 * Nothing is stored between calls.
 */
#include "screen_watch.h"

#include <X11/Xutil.h>

#include <cstring>

namespace reliability {

namespace {

const std::chrono::milliseconds kInterval(20);

bool isPlainTrueColor(const XImage* shot) {
    // With these masks and the low byte first, a pixel lies in memory as blue, green, red, unused;
    // the copy loop in grabScreen relies on that order.
    return shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst && shot->red_mask == 0xff0000 &&
           shot->green_mask == 0xff00 && shot->blue_mask == 0xff;
}

}  // namespace

e2e::Image grabScreen(Display* display) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot) return e2e::captureScreen(display);
    if (!isPlainTrueColor(shot)) {
        XDestroyImage(shot);
        return e2e::captureScreen(display);
    }
    e2e::Image image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        // Rows start bytes_per_line apart, which may exceed 4 * width because of padding.
        const unsigned char* row = reinterpret_cast<const unsigned char*>(shot->data) + y * shot->bytes_per_line;
        e2e::Rgb* out = &image.pixels[static_cast<size_t>(y) * image.width];
        for (int x = 0; x < image.width; ++x) out[x] = {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    }
    XDestroyImage(shot);
    return image;
}

bool watchScreen(e2e::OrrelanWorldTest& test, const std::function<bool(const e2e::Image&)>& condition,
                 std::chrono::milliseconds timeout, e2e::Image* latest) {
    e2e::Image now;
    bool ended = false;
    bool met = e2e::waitUntil(
        [&] {
            now = grabScreen(test.x.display);
            if (condition(now)) return true;
            // Checked after the condition, so a last frame that meets it still counts; returning
            // true here only stops the wait, and the final return turns it into false.
            ended = !test.program.running();
            return ended;
        },
        timeout, kInterval);
    if (latest) *latest = std::move(now);
    return met && !ended;
}

bool identicalIn(const e2e::Image& a, const e2e::Image& b, e2e::Rect region) {
    if (a.width != b.width || a.height != b.height) return false;
    // Equal sizes were checked first, so one clipped region fits both images.
    region = a.clip(region);
    for (int y = region.y; y < region.y + region.height; ++y) {
        const e2e::Rgb* rowA = &a.pixels[static_cast<size_t>(y) * a.width + region.x];
        const e2e::Rgb* rowB = &b.pixels[static_cast<size_t>(y) * b.width + region.x];
        if (std::memcmp(rowA, rowB, sizeof(e2e::Rgb) * static_cast<size_t>(region.width)) != 0) return false;
    }
    return true;
}

}  // namespace reliability
