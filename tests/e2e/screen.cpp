/*
 * Turns X11 captures of the root window into RGB images, compares them, polls them and writes them
 * out through DevIL. A capture clips the wanted area, fetches it from the X server and converts it
 * pixel by pixel with the channel masks. Image::at checks no bounds, so the counting and averaging
 * functions clip their region first. The waits feed fresh full-screen captures to a condition and
 * hand back the last one.
 */
#include "screen.h"

#include "polling.h"

#include <IL/il.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace e2e {

namespace {

// Shifts right until a set bit reaches position 0, so 0xFF00 gives 8. Testing the mask itself too
// ends the loop for 0, which has no set bit to find.
int lowestBit(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a masked channel to 0..255 whatever its width (Xvfb at depth 24 uses 8 bits).
uint8_t channel(unsigned long pixel, unsigned long mask) {
    // An empty mask would make the maximum 0 and the division below fail.
    if (!mask) return 0;
    unsigned long value = (pixel & mask) >> lowestBit(mask);
    unsigned long maximum = mask >> lowestBit(mask);
    // Multiplying before dividing keeps the precision: with mask 0xF800 a value of 16 out of 31
    // becomes 4080 / 31 = 131, and 31 becomes 255.
    return static_cast<uint8_t>(value * 255 / maximum);
}

void initialiseDevil() {
    static std::once_flag once;
    std::call_once(once, [] {
        ilInit();
        // Without this ilSave refuses a path that already exists, so saving a picture again under
        // the same name would fail.
        ilEnable(IL_FILE_OVERWRITE);
    });
}

}  // namespace

std::string Rgb::describe() const {
    return "(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ")";
}

std::string Rect::describe() const {
    return std::to_string(width) + "x" + std::to_string(height) + " at (" + std::to_string(x) + "," +
           std::to_string(y) + ")";
}

Rect rectFromBottomLeft(int x, int y, int width, int height, int screenHeight) {
    // The rectangle's top is its highest GL row, y + height - 1. With y 99, height 1 and 220 rows
    // it lands on row 120, as rowFromBottom(99, 220) does.
    return {x, screenHeight - y - height, width, height};
}

int rowFromBottom(int y, int screenHeight) { return screenHeight - 1 - y; }

Rect Image::clip(Rect r) const {
    int left = std::max(r.x, 0), top = std::max(r.y, 0);
    int right = std::min(r.x + r.width, width), bottom = std::min(r.y + r.height, height);
    // A rectangle outside the image gets size 0 instead of a negative one, so loops over it do
    // nothing. In an image 100 wide, x -5 with width 20 becomes x 0 with width 15.
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// The whole screen is the area that covers it.
Image captureScreen(Display* display) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &attributes);
    return captureScreenArea(display, {0, 0, attributes.width, attributes.height});
}

Image captureScreenArea(Display* display, Rect area) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    // Carries the screen's size for clip and never holds pixels.
    Image whole;
    whole.width = attributes.width;
    whole.height = attributes.height;
    Rect r = whole.clip(area);
    Image image;
    // An area off the screen yields an empty 0x0 image, not an error. Clipping also matters for
    // the rest, since XGetImage fails on a rectangle that reaches beyond the root window.
    if (r.width == 0 || r.height == 0) return image;
    XImage* shot = XGetImage(display, root, r.x, r.y, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height),
                             AllPlanes, ZPixmap);
    if (!shot) throw std::runtime_error("XGetImage of a screen area failed");
    image.width = r.width;
    image.height = r.height;
    image.pixels.resize(static_cast<size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            unsigned long pixel = XGetPixel(shot, x, y);
            // The image has its own origin: its pixel (0, 0) is the top-left corner of the clipped
            // area, not of the screen.
            image.pixels[static_cast<size_t>(y) * r.width + x] = {
                channel(pixel, shot->red_mask), channel(pixel, shot->green_mask), channel(pixel, shot->blue_mask)};
        }
    XDestroyImage(shot);
    return image;
}

bool isDark(Rgb c, int maxChannel) { return c.r <= maxChannel && c.g <= maxChannel && c.b <= maxChannel; }

bool isNear(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int countPixels(const Image& image, Rect region, const PixelTest& test) {
    Rect r = image.clip(region);
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (test(image.at(x, y))) ++count;
    return count;
}

Rgb meanColour(const Image& image, Rect region) {
    Rect r = image.clip(region);
    long long sum[3] = {0, 0, 0};
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            Rgb c = image.at(x, y);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
        }
    // An empty region divides by 1 and so gives black. Otherwise the means are rounded down.
    long long n = std::max(1LL, static_cast<long long>(r.width) * r.height);
    return {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n), static_cast<uint8_t>(sum[2] / n)};
}

int countDifferences(const Image& a, const Image& b, Rect region, int tolerance) {
    // Clipped to both images, so captures of different sizes are compared where they overlap; no
    // overlap counts as no difference.
    Rect r = b.clip(a.clip(region));
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (!isNear(a.at(x, y), b.at(x, y), tolerance)) ++count;
    return count;
}

bool differsIn(const Image& a, const Image& b, Rect region, int tolerance) {
    return countDifferences(a, b, region, tolerance) > 0;
}

// Compares dark against not dark instead of colours: at 64, grey 200 turning to 100 is not
// counted, but 200 turning to 40 is.
int countTextDifferences(const Image& a, const Image& b, Rect region, int maxChannel) {
    Rect r = b.clip(a.clip(region));
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (isDark(a.at(x, y), maxChannel) != isDark(b.at(x, y), maxChannel)) ++count;
    return count;
}

bool waitForRegionChange(Display* display, const Image& reference, Rect region,
                         std::chrono::milliseconds timeout, Image* latest, int tolerance) {
    return waitForScreen(
        display, [&](const Image& now) { return differsIn(reference, now, region, tolerance); }, timeout, latest);
}

bool waitForScreen(Display* display, const std::function<bool(const Image&)>& condition,
                   std::chrono::milliseconds timeout, Image* latest) {
    // Lives outside the lambda so that the last capture outlasts the wait, and is moved to the
    // caller whether the condition was met or not.
    Image now;
    bool met = waitUntil(
        [&] {
            now = captureScreen(display);
            return condition(now);
        },
        timeout);
    if (latest) *latest = std::move(now);
    return met;
}

bool savePng(const Image& image, const std::string& path, std::string* error) {
    return saveImage(image, path, ImageFormat::Png, error);
}

bool saveImage(const Image& image, const std::string& path, ImageFormat format, std::string* error) {
    initialiseDevil();
    // A folder that can't be created is not reported here; the save below then fails and sets the
    // error. A bare file name has an empty parent and needs no folder.
    std::error_code ignored;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    // DevIL treats the data as bottom row first (IL_ORIGIN_LOWER_LEFT) and flips it when writing
    // PNG, which is top row first; hand it the rows bottom-up so the file looks like the screen.
    std::vector<uint8_t> bottomUp;
    bottomUp.reserve(image.pixels.size() * 3);
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) {
            Rgb c = image.at(x, y);
            bottomUp.insert(bottomUp.end(), {c.r, c.g, c.b});
        }
    ILuint name = 0;
    ilGenImages(1, &name);
    // DevIL's calls act on the bound image, so binding must come before the upload and the save.
    ilBindImage(name);
    if (format == ImageFormat::Jpeg) ilSetInteger(IL_JPG_QUALITY, 85);
    // The save is tried only if the upload succeeded.
    bool ok = ilTexImage(static_cast<ILuint>(image.width), static_cast<ILuint>(image.height), 1, 3, IL_RGB,
                         IL_UNSIGNED_BYTE, bottomUp.data()) &&
              ilSave(format == ImageFormat::Png ? IL_PNG : IL_JPG, path.c_str());
    // Fetched before the image is deleted, so that the code comes from the steps above and not
    // from the clean-up.
    ILenum code = ilGetError();
    ilDeleteImages(1, &name);
    if (!ok && error) *error = "DevIL could not write " + path + " (error " + std::to_string(code) + ")";
    return ok;
}

}  // namespace e2e
