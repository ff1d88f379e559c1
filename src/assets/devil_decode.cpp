#include "assets/devil_decode.h"

#include <IL/il.h>

#include <algorithm>
#include <mutex>
#include <vector>
#include <string>

#include "assets/image_decode.h"
#include "assets/image_header.h"

namespace {

// Errors left over from an earlier call must not be reported for this one.
void discardDevilErrors() {
    while (ilGetError() != IL_NO_ERROR) {
    }
}

std::string reportOf(const std::vector<ILenum>& refusals) {
    std::string lines;
    for (ILenum refusal : refusals) lines += devilErrorLine(refusal);
    for (ILenum error = ilGetError(); error != IL_NO_ERROR; error = ilGetError()) lines += devilErrorLine(error);
    return lines;
}

// The bound image's first slice over white, when its converted buffer holds
// exactly what its sides need: a conversion that made less (16-bit
// channels halved) is never read past.
bool copyBoundImage(ILenum type, DecodedPixels& pixels) {
    if (!ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) return false;
    const int width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
    const int depth = ilGetInteger(IL_IMAGE_DEPTH);
    const std::uint64_t expected = pixelBytes(pixelBytes(width, height, depth), 4, 1);
    if (width <= 0 || height <= 0 || expected == 0 ||
        std::uint64_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) != expected || ilGetInteger(IL_IMAGE_BPP) != 4 || !ilGetData())
        return false;
    pixels.width = pixels.imageWidth = width;
    pixels.height = pixels.imageHeight = height;
    // Top row first, as every other decoder gives it: DevIL keeps a
    // bottom-up BMP's rows as stored, and says so by its origin. (Its TGA
    // reader says lower left of rows it has already turned top first.)
    const std::size_t rowBytes = std::size_t(width) * 4;
    if (type == IL_BMP && ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT) {
        std::vector<unsigned char> flipped(rowBytes * height);
        for (int y = 0; y < height; ++y)
            std::copy_n(ilGetData() + rowBytes * (height - 1 - y), rowBytes, flipped.data() + rowBytes * y);
        pixels.rgb = overWhite(flipped.data(), width, height, rowBytes);
    } else {
        pixels.rgb = overWhite(ilGetData(), width, height, rowBytes);
    }
    return pixels.whole();
}

}  // namespace

const char* devilErrorLine(unsigned error) {
    switch (error) {
        case IL_INVALID_ENUM: return "--Invalid Enum!\n";
        case IL_FORMAT_NOT_SUPPORTED: return "--Unsupported Format!\n";
        case IL_INVALID_VALUE: return "--Invalid Value passed!\n";
        case IL_INVALID_FILE_HEADER: return "--Invalid file header!\n";
        case IL_COULD_NOT_OPEN_FILE: return "--Could not open file!\n";
        case IL_INVALID_EXTENSION: return "--Invalid extension!\n";
        case IL_LIB_JPEG_ERROR: return "--JPEG library error!\n";
        // DevIL's file read error (0x0512): its reader ran out of file.
        case IL_FILE_READ_ERROR: return decodeFailureLine(DecodeFailure::Unreadable);
        default: return "--Uncategorized error\n";
    }
}

DecodedPixels decodeWithDevil(const char* path) {
    std::lock_guard<std::mutex> devil(devilMutex());
    discardDevilErrors();
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    // This DevIL takes narrow file names, so the path is passed whole: a
    // user's file deep in a folder tree must load as a short name does.
    const ImageDecode decode = decodeImageFile(path);
    DecodedPixels pixels;
    if (!decode.loaded || !copyBoundImage(decode.type, pixels)) {
        pixels = DecodedPixels::failed(DecodeFailure::Damaged);
        pixels.conversionFailed = decode.loaded;
        if (!decode.loaded) pixels.reportLines = reportOf(decode.refusals);
    }
    ilDeleteImages(1, &image);
    return pixels;
}
