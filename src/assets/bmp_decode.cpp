/*
 * Reads the whole file into memory and checks its header, sides, masks, palette and row extent
 * against the bytes before any pixel is touched. Each failed check returns at once with its
 * reason, so the pixel loop can index rows without further tests. Pixels of up to 8 bits are
 * looked up in the palette, and wider ones are split by one Channel per mask. Both paths fill an
 * RGBA buffer, top row first, which overWhite then flattens to RGB.
 */
#include "assets/bmp_decode.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assets/image_decode.h"
#include "assets/image_header.h"
#include "assets/whole_file.h"

namespace {

// Does no bounds check: callers must already know that the bytes lie inside the file.
std::uint32_t little16(const std::vector<unsigned char>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

std::uint32_t little32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return little16(bytes, at) | little16(bytes, at + 2) << 16;
}

// One channel's mask: where it starts and how many bits it has, so that
// any width of channel scales to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0, bits = 0;

    // Skips the zero bits below the mask, then counts the run of ones: 0x03e0 gives shift 5 and
    // bits 5. A zero mask returns early because the first loop would never meet a set bit.
    explicit Channel(std::uint32_t m) : mask(m) {
        if (!mask) return;
        while (!((mask >> shift) & 1)) ++shift;
        while (bits + shift < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
    }
    unsigned char of(std::uint32_t pixel, unsigned char absent) const {
        if (!mask) return absent;
        const std::uint32_t value = (pixel & mask) >> shift, most = bits >= 32 ? 0xffffffffu : (1u << bits) - 1;
        // Scales with rounding: 16 in a 5-bit channel gives (16 * 255 + 15) / 31 = 132. The
        // product is 64-bit because a wide channel times 255 would overflow 32 bits.
        return static_cast<unsigned char>((std::uint64_t(value) * 255 + most / 2) / most);
    }
};

constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;

}  // namespace

DecodedPixels decodeBmp(std::FILE* file) {
    const WholeFile whole = readWholeFile(file);
    if (whole.failure != DecodeFailure::None) return DecodedPixels::failed(whole.failure);
    const std::vector<unsigned char>& b = whole.bytes;
    // 54 bytes are the 14-byte file header and a 40-byte info header, so the fixed fields read
    // below are all inside the file.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return DecodedPixels::failed(DecodeFailure::Unshowable);
    const std::uint32_t headerSize = little32(b, 14);
    if (headerSize < 40 || headerSize > 124 || 14 + std::size_t(headerSize) > b.size())
        return DecodedPixels::failed(DecodeFailure::Unshowable);
    const std::int32_t width = std::int32_t(little32(b, 18)), signedHeight = std::int32_t(little32(b, 22));
    const int bits = int(little16(b, 28));
    const std::uint32_t compression = little32(b, 30), dataAt = little32(b, 10);
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return DecodedPixels::failed(DecodeFailure::Unshowable);
    // INT32_MIN is refused because std::abs has no positive value to return for it.
    if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) return DecodedPixels::failed(DecodeFailure::Damaged);
    const bool topDown = signedHeight < 0;
    const int height = std::abs(signedHeight);
    if (pixelBytes(width, height, 4) > kDecodeByteLimit) return DecodedPixels::failed(DecodeFailure::TooLarge);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return DecodedPixels::failed(DecodeFailure::Damaged);

    // Masks: in the header from version 2 on, else right after a 40-byte one.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    const bool fields = compression != kRgb;
    if (fields) {
        const std::size_t at = 14 + 40;
        // Four masks end at byte 70, which is also where a 56-byte header ends. When only three
        // are read, the alpha mask stays 0 and every pixel comes out opaque.
        const int count = compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
        if (at + 4 * count > b.size()) return DecodedPixels::failed(DecodeFailure::Damaged);
        for (int i = 0; i < count; ++i) masks[i] = little32(b, at + 4 * i);
    } else if (bits == 16) {
        masks[0] = 0x7c00, masks[1] = 0x03e0, masks[2] = 0x001f;
    } else if (bits == 24 || bits == 32) {
        // Uncoded 32 bits keep a fourth byte that writers leave as anything:
        // only a bit-field file says it is alpha.
        masks[0] = 0xff0000, masks[1] = 0xff00, masks[2] = 0xff;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

    std::vector<unsigned char> palette;  // B, G, R, reserved
    if (bits <= 8) {
        std::uint32_t colours = little32(b, 46);
        // Zero stands for the full table, and a larger count is cut to what an index can reach:
        // 256 entries at 8 bits.
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
        // The palette follows the header, and also the three 4-byte masks when those stand after a
        // 40-byte header.
        const std::size_t at = 14 + std::size_t(headerSize) + (compression == kBitFields && headerSize == 40 ? 12 : 0);
        if (at + 4 * std::size_t(colours) > b.size()) return DecodedPixels::failed(DecodeFailure::Damaged);
        palette.assign(b.begin() + at, b.begin() + at + 4 * colours);
        palette.resize(4u << bits, 0);  // indices past the palette are black
    }

    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, which round up to 12
    // bytes.
    const std::size_t rowBytes = (std::size_t(width) * bits + 31) / 32 * 4;
    // Testing dataAt first keeps the subtraction from wrapping below zero.
    if (dataAt > b.size() || rowBytes * height > b.size() - dataAt) return DecodedPixels::failed(DecodeFailure::Damaged);
    std::vector<unsigned char> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // A bottom-up file stores its last row first, so output row 0 is read from the end of the
        // data.
        const unsigned char* row = b.data() + dataAt + rowBytes * std::size_t(topDown ? y : height - 1 - y);
        unsigned char* out = rgba.data() + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            if (bits <= 8) {
                const int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits of its byte: at 4 bits, x = 0 shifts
                // by 4 and x = 1 by 0.
                const unsigned index = (row[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1u << bits) - 1);
                out[0] = palette[4 * index + 2], out[1] = palette[4 * index + 1], out[2] = palette[4 * index];
                out[3] = 255;
                continue;
            }
            const unsigned char* p = row + std::size_t(x) * (bits / 8);
            const std::uint32_t pixel = bits == 16 ? p[0] | p[1] << 8
                                        : bits == 24 ? p[0] | p[1] << 8 | p[2] << 16
                                                     : p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
            out[0] = red.of(pixel, 0), out[1] = green.of(pixel, 0), out[2] = blue.of(pixel, 0);
            // A file without an alpha mask gets 255 here, so overWhite leaves its colours as they
            // are.
            out[3] = alpha.of(pixel, 255);
        }
    }
    DecodedPixels pixels;
    pixels.width = pixels.imageWidth = width;
    pixels.height = pixels.imageHeight = height;
    pixels.rgb = overWhite(rgba.data(), width, height, std::size_t(width) * 4);
    return pixels;
}
