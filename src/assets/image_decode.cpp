#include "assets/image_decode.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "assets/image_header.h"
#include "assets/regular_file.h"

namespace {

// Every pixel buffer DevIL asks for, in any format, goes through here: a
// header that lies or is not read cannot make a decode hold more.
void* ILAPIENTRY allocateWithinLimit(const ILsizei size) {
    if (size > kDecodeByteLimit) return nullptr;
    return std::malloc(size);
}

void ILAPIENTRY freeDecoded(const void* CONST_RESTRICT block) { std::free(const_cast<void*>(block)); }

// Whether the bound image's pixels fill the buffer DevIL holds them in: a
// size worked out in 32 bits that wrapped leaves a smaller one, which nothing
// may read as the whole image.
bool boundImageIsWhole() {
    const std::uint64_t sides = pixelBytes(ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT),
                                           ilGetInteger(IL_IMAGE_DEPTH));
    const std::uint64_t expected = pixelBytes(sides, ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL), 1);
    return expected > 0 && std::uint64_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) == expected;
}

struct SourceSpan {
    int first = 0;
    std::vector<float> weights;  // of the source pixels from `first` on, summing to 1
};

// The source pixels each of `count` new pixels covers along one axis.
std::vector<SourceSpan> coveringSpans(int sourceCount, int count) {
    std::vector<SourceSpan> spans(count);
    const double step = double(sourceCount) / count;
    for (int i = 0; i < count; ++i) {
        const double low = i * step, high = std::min(double(sourceCount), (i + 1) * step);
        SourceSpan& span = spans[i];
        span.first = int(low);
        for (int s = span.first; s < high; ++s)
            span.weights.push_back(float((std::min(high, s + 1.0) - std::max(low, double(s))) / step));
    }
    return spans;
}

}  // namespace

std::mutex& devilMutex() {
    static std::mutex mutex;
    return mutex;
}

ImageDecode decodeImageFile(const char* path) {
    ImageDecode decode;
    ILenum type = ilTypeFromExt(path);
    std::FILE* file = openRegularFile(path);
    if (!file) {
        if (type == IL_TYPE_UNKNOWN) decode.refusals.push_back(IL_INVALID_EXTENSION);
        decode.refusals.push_back(IL_COULD_NOT_OPEN_FILE);
        return decode;
    }
    if (type == IL_TYPE_UNKNOWN) type = ilDetermineTypeF(file);
    if (type == IL_TYPE_UNKNOWN) {
        decode.refusals.push_back(IL_INVALID_EXTENSION);
    } else if (headerDecodedBytes(type, file) > kDecodeByteLimit) {
        decode.refusals.push_back(IL_OUT_OF_MEMORY);
    } else {
        ilSetMemory(allocateWithinLimit, freeDecoded);
        decode.loaded = ilLoadF(type, file);
        if (decode.loaded && !boundImageIsWhole()) {
            decode.loaded = false;
            decode.refusals.push_back(IL_OUT_OF_MEMORY);
        }
    }
    std::fclose(file);
    return decode;
}

TextureImage fitBoundImage(int sideLimit) {
    TextureImage image;
    image.width = ilGetInteger(IL_IMAGE_WIDTH);
    image.height = ilGetInteger(IL_IMAGE_HEIGHT);
    image.devilPixels = ilGetData();
    const TextureSides fitted = fittedSides(image.width, image.height, sideLimit);
    const int width = gluPowerOfTwo(fitted.width), height = gluPowerOfTwo(fitted.height);
    if (width == image.width && height == image.height) return image;
    image.scaled = boxScaleRgb(image.devilPixels, image.width, image.height, width, height);
    image.width = width;
    image.height = height;
    return image;
}

TextureSides fittedSides(int width, int height, int sideLimit) {
    const int longer = std::max(width, height);
    if (longer <= sideLimit) return {width, height};
    const double factor = double(longer) / sideLimit;
    // Straight to the sides GLU would rescale to, so that it does not
    // rescale a second time; the document's shape comes from the image's
    // own size, not the texture's.
    auto fitted = [&](int side) {
        return std::min(gluPowerOfTwo(std::clamp(int(std::lround(side / factor)), 1, sideLimit)), sideLimit);
    };
    return {fitted(width), fitted(height)};
}

// GLU's rounding: down to the power of two below, unless the side is at least
// three quarters of the one above.
int gluPowerOfTwo(int side) {
    int power = 1;
    while (side > 3) {
        side >>= 1;
        power <<= 1;
    }
    return side == 3 ? power * 4 : power * side;
}

int textureSideLimit() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    return largest > 0 ? std::min(int(largest), kTextureSideLimit) : kTextureSideLimit;
}

// One new row at a time, from the source rows it covers, each averaged across
// once: the rows two neighbouring new rows share are not averaged again. A few
// averaged rows and one row of sums are all it holds besides the result.
std::vector<unsigned char> boxScaleRgb(const unsigned char* pixels, int width, int height, int newWidth,
                                       int newHeight) {
    const std::vector<SourceSpan> columns = coveringSpans(width, newWidth);
    const std::vector<SourceSpan> rows = coveringSpans(height, newHeight);
    std::size_t spanRows = 1;
    for (const SourceSpan& span : rows) spanRows = std::max(spanRows, span.weights.size());
    // Consecutive source rows, at most spanRows of them, never share a slot.
    std::vector<std::vector<float>> across(spanRows, std::vector<float>(std::size_t(newWidth) * 3));
    std::vector<int> acrossRow(spanRows, -1);
    auto averagedAcross = [&](int sourceRow) -> const std::vector<float>& {
        const std::size_t slot = std::size_t(sourceRow) % spanRows;
        if (acrossRow[slot] == sourceRow) return across[slot];
        const unsigned char* row = pixels + std::size_t(sourceRow) * width * 3;
        float* averaged = across[slot].data();
        for (int x = 0; x < newWidth; ++x) {
            float rgb[3] = {0, 0, 0};
            const unsigned char* source = row + std::size_t(columns[x].first) * 3;
            for (float weight : columns[x].weights) {
                for (int c = 0; c < 3; ++c) rgb[c] += weight * source[c];
                source += 3;
            }
            for (int c = 0; c < 3; ++c) averaged[std::size_t(x) * 3 + c] = rgb[c];
        }
        acrossRow[slot] = sourceRow;
        return across[slot];
    };
    std::vector<unsigned char> scaled(std::size_t(newWidth) * newHeight * 3);
    std::vector<float> sums(std::size_t(newWidth) * 3);
    for (int y = 0; y < newHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (std::size_t r = 0; r < rows[y].weights.size(); ++r) {
            const std::vector<float>& averaged = averagedAcross(rows[y].first + int(r));
            const float weight = rows[y].weights[r];
            for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += weight * averaged[i];
        }
        unsigned char* out = scaled.data() + std::size_t(y) * newWidth * 3;
        for (std::size_t i = 0; i < sums.size(); ++i)
            out[i] = static_cast<unsigned char>(std::min(sums[i] + 0.5f, 255.0f));  // sums are never negative
    }
    return scaled;
}
