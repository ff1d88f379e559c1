#include "assets/reduced_jpeg.h"

#include <IL/il.h>

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "assets/image_header.h"
#include "assets/jpeg_errors.h"
#include "assets/regular_file.h"

namespace {

struct JpegRead {
    jpeg_decompress_struct info;
    JpegErrors errors;
    std::vector<unsigned char> rows;  // RGB, output_width x 3 bytes each
};

int reducedSide(int side, int denominator) { return (side + denominator - 1) / denominator; }

// The largest of 8, 4 and 2 whose reduced sides still cover the texture's,
// so nothing is stretched; else (a texture GLU's rounding makes larger than
// the image, which stretches it anyway) the largest whose reduced sides
// round to at least the texture's; 1 when none does.
int scaleDenominator(int width, int height, TextureSides texture) {
    for (int denominator : {8, 4, 2})
        if (reducedSide(width, denominator) >= texture.width && reducedSide(height, denominator) >= texture.height)
            return denominator;
    for (int denominator : {8, 4, 2})
        if (gluPowerOfTwo(reducedSide(width, denominator)) >= texture.width &&
            gluPowerOfTwo(reducedSide(height, denominator)) >= texture.height)
            return denominator;
    return 1;
}

// Everything from the header on, under the escape: nothing here has a
// destructor that a longjmp out of libjpeg would skip.
bool readReduced(JpegRead& read, std::FILE* file, int sideLimit, ReducedJpeg& result) {
    jpeg_decompress_struct& info = read.info;
    if (setjmp(read.errors.escape) != 0) return false;
    jpeg_stdio_src(&info, file);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    // CMYK (and YCCK) photos are left to DevIL's conversion.
    if (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB &&
        info.jpeg_color_space != JCS_GRAYSCALE)
        return false;
    const int width = int(info.image_width), height = int(info.image_height);
    if (pixelBytes(width, height, info.num_components) > kDecodeByteLimit) return false;
    const TextureSides texture = fittedSides(width, height, sideLimit);
    const int denominator = scaleDenominator(width, height, texture);
    if (denominator == 1) return false;
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = unsigned(denominator);
    jpeg_start_decompress(&info);
    if (info.output_components != 3) return false;
    const std::size_t rowBytes = std::size_t(info.output_width) * 3;
    read.rows.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = read.rows.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    result.imageWidth = width;
    result.imageHeight = height;
    const int reducedWidth = int(info.output_width), reducedHeight = int(info.output_height);
    result.decodedWidth = reducedWidth;
    result.decodedHeight = reducedHeight;
    result.texture.width = texture.width;
    result.texture.height = texture.height;
    if (reducedWidth == texture.width && reducedHeight == texture.height)
        result.texture.scaled = std::move(read.rows);
    else
        result.texture.scaled = boxScaleRgb(read.rows.data(), reducedWidth, reducedHeight, texture.width,
                                            texture.height);
    return true;
}

bool isJpeg(const char* path, std::FILE* file) {
    std::lock_guard<std::mutex> devil(devilMutex());
    ILenum type = ilTypeFromExt(path);
    if (type == IL_TYPE_UNKNOWN) type = ilDetermineTypeF(file);
    std::rewind(file);
    return type == IL_JPG;
}

}  // namespace

ReducedJpeg decodeReducedJpeg(const char* path, int sideLimit) {
    ReducedJpeg result;
    std::FILE* file = openRegularFile(path);
    if (!file) return result;
    if (isJpeg(path, file)) {
        JpegRead read;
        escapeJpegErrors(read.info, read.errors, true);
        jpeg_create_decompress(&read.info);
        result.decoded = readReduced(read, file, sideLimit, result);
        jpeg_destroy_decompress(&read.info);
    }
    std::fclose(file);
    if (!result.decoded) result = ReducedJpeg();
    return result;
}
