/*
 * Decodes a WebP picture from a buffer holding the whole file, then flattens its RGBA over white.
 * Each step returns its own failure, and the buffers free themselves on every way out.
 */
#include "assets/webp_decode.h"

#include <webp/decode.h>

#include "assets/image_decode.h"
#include "assets/image_header.h"
#include "assets/whole_file.h"

DecodedPixels decodeWebp(std::FILE* file) {
    const WholeFile whole = readWholeFile(file);
    if (whole.failure != DecodeFailure::None) return DecodedPixels::failed(whole.failure);
    int width = 0, height = 0;
    if (!WebPGetInfo(whole.bytes.data(), whole.bytes.size(), &width, &height) || width <= 0 || height <= 0)
        return DecodedPixels::failed(DecodeFailure::Damaged);
    if (pixelBytes(width, height, 4) > kDecodeByteLimit) return DecodedPixels::failed(DecodeFailure::TooLarge);
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<unsigned char> rgba(rowBytes * height);
    // libwebp takes the buffer's size and the bytes per row, 4000 for a width of 1000, and returns
    // null when the data cannot be decoded.
    if (!WebPDecodeRGBAInto(whole.bytes.data(), whole.bytes.size(), rgba.data(), rgba.size(), int(rowBytes)))
        return DecodedPixels::failed(DecodeFailure::Damaged);
    DecodedPixels pixels;
    pixels.width = pixels.imageWidth = width;
    pixels.height = pixels.imageHeight = height;
    pixels.rgb = overWhite(rgba.data(), width, height, rowBytes);
    return pixels;
}
