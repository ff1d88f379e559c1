#include "assets/pnm_decode.h"

#include <netpbm/pam.h>

#include <csetjmp>
#include <mutex>
#include <vector>

#include "assets/image_decode.h"
#include "assets/image_header.h"

namespace {

std::mutex& netpbmMutex() {
    static std::mutex mutex;
    return mutex;
}

// libnetpbm tells standard error of what it refuses; the loader reports it.
void quietError(const char*) {}

// A sample of 0..maxval to 0..255, rounded.
unsigned char toByte(sample value, sample maxval) {
    return static_cast<unsigned char>((value * 255 + maxval / 2) / maxval);
}

// The rows under libnetpbm's escape: its row and the pixels are the
// caller's, so a longjmp skips no destructor and leaves nothing unfreed.
bool readPnm(std::FILE* file, std::jmp_buf& escape, pam& image, tuple* volatile& row,
             std::vector<unsigned char>& rgba, DecodedPixels& result) {
    if (setjmp(escape) != 0) return false;
    pnm_readpaminit(file, &image, PAM_STRUCT_SIZE(tuple_type));
    if (image.width <= 0 || image.height <= 0 || image.maxval == 0 || image.depth < 1) return false;
    if (pixelBytes(image.width, image.height, 4) > kDecodeByteLimit) {
        result.failure = DecodeFailure::TooLarge;
        return false;
    }
    row = pnm_allocpamrow(&image);
    const int width = image.width, height = image.height;
    rgba.resize(std::size_t(width) * height * 4);
    // Grey for one or two planes, colour for three or more; an alpha plane
    // where the tuple type has one.
    const bool colour = image.depth >= 3;
    const bool alpha = image.depth == 2 || image.depth == 4;
    for (int y = 0; y < height; ++y) {
        pnm_readpamrow(&image, row);
        unsigned char* out = rgba.data() + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            const sample* in = row[x];
            for (int c = 0; c < 3; ++c) out[c] = toByte(in[colour ? c : 0], image.maxval);
            out[3] = alpha ? toByte(in[image.depth - 1], image.maxval) : 255;
        }
    }
    result.width = result.imageWidth = width;
    result.height = result.imageHeight = height;
    return true;
}

}  // namespace

DecodedPixels decodePnm(std::FILE* file) {
    std::lock_guard<std::mutex> netpbm(netpbmMutex());
    static std::once_flag once;
    std::call_once(once, [] {
        pm_init("orrelan-world", 0);
        pm_setusererrormsgfn(quietError);
    });
    std::jmp_buf escape;
    pm_setjmpbuf(&escape);
    pam image{};
    tuple* volatile row = nullptr;
    std::vector<unsigned char> rgba;
    DecodedPixels result;
    const bool decoded = readPnm(file, escape, image, row, rgba, result);
    pm_setjmpbuf(nullptr);
    if (row) pnm_freepamrow(row);
    if (!decoded)
        return DecodedPixels::failed(result.failure == DecodeFailure::None ? DecodeFailure::Damaged : result.failure);
    result.rgb = overWhite(rgba.data(), result.width, result.height, std::size_t(result.width) * 4);
    return result;
}
