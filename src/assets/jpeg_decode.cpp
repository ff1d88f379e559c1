#include "assets/jpeg_decode.h"

#include <jpeglib.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "assets/image_decode.h"
#include "assets/image_header.h"
#include "assets/jpeg_errors.h"

namespace {

struct JpegRead {
    jpeg_decompress_struct info;
    JpegErrors errors;
    std::vector<unsigned char> samples;  // output_width x output_components each row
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

// The orientation tag of the EXIF block saved with the header, 1 when
// there is none.
int exifOrientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) continue;
        ExifData* exif = exif_data_new_from_data(marker->data, marker->data_length);
        if (!exif) continue;
        int orientation = 1;
        if (ExifEntry* entry = exif_data_get_entry(exif, EXIF_TAG_ORIENTATION);
            entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2)
            orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
        exif_data_unref(exif);
        return orientation;
    }
    return 1;
}

// Ink to light: a CMYK sample pair as printed, (1 - C)(1 - K). Photoshop's
// files (an Adobe marker) store the inks inverted, so there it is C K.
void cmykRowToRgb(const unsigned char* cmyk, int width, bool inverted, unsigned char* rgb) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? cmyk[c] : 255u - cmyk[c];
            rgb[c] = static_cast<unsigned char>((ink * k + 127) / 255);
        }
    }
}

// Everything from the header on, under the escape: nothing here has a
// destructor that a longjmp out of libjpeg would skip.
bool readJpeg(JpegRead& read, std::FILE* file, int sideLimit, bool reduced, DecodedPixels& result,
              int& orientation) {
    jpeg_decompress_struct& info = read.info;
    if (setjmp(read.errors.escape) != 0) return false;
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    // Saved markers live in the image's pool, which finishing frees.
    orientation = exifOrientation(info);
    const int width = int(info.image_width), height = int(info.image_height);
    if (pixelBytes(width, height, std::max(info.num_components, 3)) > kDecodeByteLimit) {
        result.failure = DecodeFailure::TooLarge;
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    if (reduced) {
        info.scale_num = 1;
        info.scale_denom = unsigned(scaleDenominator(width, height, fittedSides(width, height, sideLimit)));
    }
    jpeg_start_decompress(&info);
    const int components = cmyk ? 4 : 3;
    if (info.output_components != components) return false;
    const std::size_t rowBytes = std::size_t(info.output_width) * components;
    read.samples.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = read.samples.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    result.width = int(info.output_width);
    result.height = int(info.output_height);
    jpeg_finish_decompress(&info);
    result.imageWidth = width;
    result.imageHeight = height;
    if (cmyk) {
        result.rgb.resize(std::size_t(result.width) * result.height * 3);
        for (int y = 0; y < result.height; ++y)
            cmykRowToRgb(read.samples.data() + rowBytes * y, result.width, info.saw_Adobe_marker,
                         result.rgb.data() + std::size_t(y) * result.width * 3);
    } else {
        result.rgb = std::move(read.samples);
    }
    return result.whole();
}

}  // namespace

DecodedPixels decodeJpeg(std::FILE* file, int sideLimit, bool reduced) {
    DecodedPixels result;
    JpegRead read;
    escapeJpegErrors(read.info, read.errors, true);
    jpeg_create_decompress(&read.info);
    int orientation = 1;
    const bool decoded = readJpeg(read, file, sideLimit, reduced, result, orientation);
    jpeg_destroy_decompress(&read.info);
    if (!decoded) {
        const DecodeFailure failure = result.failure == DecodeFailure::None ? DecodeFailure::Damaged : result.failure;
        return DecodedPixels::failed(failure);
    }
    applyOrientation(result, orientation);
    return result;
}

namespace {

// The header under the escape, as readJpeg reads it.
bool readShownSides(JpegRead& read, std::FILE* file, ImageSize& sides) {
    jpeg_decompress_struct& info = read.info;
    if (setjmp(read.errors.escape) != 0) return false;
    jpeg_stdio_src(&info, file);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
    const bool turned = exifOrientation(info) >= 5;  // 5 to 8 swap the sides
    sides.width = int(turned ? info.image_height : info.image_width);
    sides.height = int(turned ? info.image_width : info.image_height);
    return true;
}

}  // namespace

ImageSize jpegShownSides(std::FILE* file) {
    JpegRead read;
    escapeJpegErrors(read.info, read.errors, false);
    jpeg_create_decompress(&read.info);
    ImageSize sides;
    if (!readShownSides(read, file, sides)) sides = ImageSize{};
    jpeg_destroy_decompress(&read.info);
    return sides;
}
