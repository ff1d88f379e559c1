/*
 * Holds the steps decoders share once they have pixels or a failure: wording the failure, checking
 * the buffer's size, laying alpha over white and turning the picture upright. The two flattening
 * functions return a new RGB buffer without row padding and differ only in whether colour was
 * already multiplied by alpha. applyOrientation works on a finished record and replaces its buffer
 * and sides together, so that whole() still holds afterwards.
 */
#include "assets/decoded_pixels.h"

#include <algorithm>
#include <utility>

const char* decodeFailureLine(DecodeFailure failure) {
    switch (failure) {
        case DecodeFailure::None: return "";
        case DecodeFailure::Unreadable: return "--File could not be read!\n";
        case DecodeFailure::Empty: return "--File is empty!\n";
        case DecodeFailure::TooLarge: return "--File is too large!\n";
        case DecodeFailure::Damaged: return "--File is damaged!\n";
        case DecodeFailure::Unshowable: return "--File is a kind that cannot be shown!\n";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

bool DecodedPixels::whole() const {
    // The sides are widened before multiplying, so that large ones do not overflow int.
    return width > 0 && height > 0 && rgb.size() == std::size_t(width) * std::size_t(height) * 3;
}

DecodedPixels DecodedPixels::failed(DecodeFailure failure) {
    DecodedPixels pixels;
    pixels.failure = failure;
    return pixels;
}

std::vector<unsigned char> overWhite(const unsigned char* rgba, int width, int height, std::size_t rowBytes) {
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by rowBytes, so the input may have padding at the end of each row.
        const unsigned char* in = rgba + std::size_t(y) * rowBytes;
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            const unsigned alpha = in[3], rest = 255 - alpha;
            // Adding 127 rounds to nearest: black at alpha 128 gives (255 * 127 + 127) / 255 =
            // 127. At alpha 255 the division returns the colour unchanged.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>((in[c] * alpha + 255 * rest + 127) / 255);
        }
    }
    return rgb;
}

std::vector<unsigned char> premultipliedOverWhite(const unsigned char* rgba, int width, int height,
                                                  std::size_t rowBytes) {
    std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
    unsigned char* out = rgb.data();
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = rgba + std::size_t(y) * rowBytes;
        // Only white's share is added: 100 at alpha 128 becomes 227. The cap catches a colour
        // larger than its alpha, which would pass 255 and wrap.
        for (int x = 0; x < width; ++x, in += 4, out += 3)
            for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(std::min(255, in[c] + 255 - in[3]));
    }
    return rgb;
}

namespace {

struct SourceAt {
    int sx, sy;
};

// Where output pixel (x, y) comes from in a stored picture of w x h.
SourceAt orientedSource(int orientation, int x, int y, int w, int h) {
    switch (orientation) {
        case 2: return {w - 1 - x, y};
        case 3: return {w - 1 - x, h - 1 - y};
        case 4: return {x, h - 1 - y};
        case 5: return {y, x};
        case 6: return {y, h - 1 - x};
        case 7: return {w - 1 - y, h - 1 - x};
        case 8: return {w - 1 - y, x};
        default: return {x, y};
    }
}

}  // namespace

void applyOrientation(DecodedPixels& pixels, int orientation) {
    // Orientation 1 and unknown values change nothing. The whole() test guarantees that every
    // source position below lies inside rgb.
    if (orientation < 2 || orientation > 8 || !pixels.whole()) return;
    const int w = pixels.width, h = pixels.height;
    const bool swaps = orientation >= 5;
    const int outWidth = swaps ? h : w, outHeight = swaps ? w : h;
    // A second buffer is needed because writing in place would overwrite pixels still to be read.
    std::vector<unsigned char> turned(pixels.rgb.size());
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x) {
            const SourceAt at = orientedSource(orientation, x, y, w, h);
            const unsigned char* from = pixels.rgb.data() + (std::size_t(at.sy) * w + at.sx) * 3;
            unsigned char* to = turned.data() + (std::size_t(y) * outWidth + x) * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    pixels.rgb = std::move(turned);
    pixels.width = outWidth;
    pixels.height = outHeight;
    // The picture's own sides are swapped separately, since they may be larger than the decoded
    // ones.
    if (swaps) std::swap(pixels.imageWidth, pixels.imageHeight);
}
