#include "assets/png_decode.h"

#include <png.h>

#include <utility>
#include <vector>

#include "assets/image_decode.h"
#include "assets/image_header.h"

namespace {

// Errors jump back to readPng's setjmp, saying nothing: the loader reports
// them. Warnings say nothing either.
[[noreturn]] void escapeError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// Everything from the header on, under the escape. The rows are the
// caller's, so a longjmp out of libpng skips no destructor.
// An image without transparency is read as RGB, with it as RGBA: the limit
// counts the bytes the pixels take, as for every other format.
bool readPng(png_structp png, png_infop info, std::FILE* file, std::vector<unsigned char>& rows,
             std::vector<png_bytep>& rowPointers, DecodedPixels& result, int& channels) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (width == 0 || height == 0) return false;
    const bool transparent =
        (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    channels = transparent ? 4 : 3;
    if (pixelBytes(width, height, channels) > kDecodeByteLimit) {
        result.failure = DecodeFailure::TooLarge;
        return false;
    }
    png_set_expand(png);  // palettes, grey below 8 bits and tRNS to full samples
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (transparent) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != std::size_t(width) * channels) return false;
    rows.resize(rowBytes * height);
    rowPointers.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rowPointers[y] = rows.data() + rowBytes * y;
    png_read_image(png, rowPointers.data());
    png_read_end(png, nullptr);
    result.width = result.imageWidth = int(width);
    result.height = result.imageHeight = int(height);
    return true;
}

}  // namespace

DecodedPixels decodePng(std::FILE* file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, escapeError, ignoreWarning);
    if (!png) return DecodedPixels::failed(DecodeFailure::TooLarge);
    png_infop info = png_create_info_struct(png);
    DecodedPixels result;
    std::vector<unsigned char> rows;
    std::vector<png_bytep> rowPointers;
    int channels = 4;
    const bool decoded = info && readPng(png, info, file, rows, rowPointers, result, channels);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!decoded)
        return DecodedPixels::failed(result.failure == DecodeFailure::None ? DecodeFailure::Damaged : result.failure);
    if (channels == 3)
        result.rgb = std::move(rows);
    else
        result.rgb = overWhite(rows.data(), result.width, result.height, std::size_t(result.width) * 4);
    return result;
}
