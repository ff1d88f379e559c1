#include "assets/image_decode.h"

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

// Weights in 1/16384ths: a span's weights sum to exactly that, so a flat
// colour stays exactly flat.
constexpr int kWeightBits = 14;
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;
// Rows averaged across are kept with 8 fractional bits: a sum of weighted
// rows of those stays within 32 bits.
constexpr int kAcrossBits = 8;

// The source pixels each of `count` new pixels covers along one axis: for
// new pixel i, `taps` weights from source pixel first[i] on (the weights past
// a short span are 0, on its last pixel).
struct Spans {
    int taps = 1;
    std::vector<int> first;
    std::vector<std::uint32_t> weights;  // count x taps
};

Spans coveringSpans(int sourceCount, int count) {
    Spans spans;
    const double step = double(sourceCount) / count;
    std::vector<std::vector<double>> exact(count);
    spans.first.resize(count);
    for (int i = 0; i < count; ++i) {
        const double low = i * step, high = std::min(double(sourceCount), (i + 1) * step);
        spans.first[i] = int(low);
        for (int s = spans.first[i]; s < high; ++s)
            exact[i].push_back((std::min(high, s + 1.0) - std::max(low, double(s))) / step);
        spans.taps = std::max(spans.taps, int(exact[i].size()));
    }
    spans.weights.assign(std::size_t(count) * spans.taps, 0);
    for (int i = 0; i < count; ++i) {
        std::uint32_t* weights = spans.weights.data() + std::size_t(i) * spans.taps;
        std::uint32_t sum = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < exact[i].size(); ++k) {
            weights[k] = std::uint32_t(std::lround(exact[i][k] * kWeightOne));
            sum += weights[k];
            if (weights[k] > weights[largest]) largest = k;
        }
        weights[largest] += kWeightOne - sum;
        // A short span near the end starts earlier instead of reading past it.
        const int spare = spans.taps - int(exact[i].size());
        if (spans.first[i] + spans.taps > sourceCount) {
            std::rotate(weights, weights + exact[i].size(), weights + spans.taps);
            spans.first[i] -= spare;
        }
    }
    return spans;
}

// One source row averaged across to the new width, 8 fractional bits. Taps
// known at compile time (the usual few) keep the sums in registers.
template <int FixedTaps>
void averageAcross(const unsigned char* row, const Spans& columns, std::uint32_t* out) {
    const int taps = FixedTaps > 0 ? FixedTaps : columns.taps;
    const std::size_t count = columns.first.size();
    constexpr int shift = kWeightBits - kAcrossBits;
    constexpr std::uint32_t half = 1u << (shift - 1);
    for (std::size_t x = 0; x < count; ++x) {
        const unsigned char* source = row + std::size_t(columns.first[x]) * 3;
        const std::uint32_t* weights = columns.weights.data() + x * std::size_t(taps);
        std::uint32_t r = half, g = half, b = half;
        for (int k = 0; k < taps; ++k) {
            r += weights[k] * source[3 * k];
            g += weights[k] * source[3 * k + 1];
            b += weights[k] * source[3 * k + 2];
        }
        out[3 * x] = r >> shift;
        out[3 * x + 1] = g >> shift;
        out[3 * x + 2] = b >> shift;
    }
}

void averageRowAcross(const unsigned char* row, const Spans& columns, std::uint32_t* out) {
    switch (columns.taps) {
        case 1: return averageAcross<1>(row, columns, out);
        case 2: return averageAcross<2>(row, columns, out);
        case 3: return averageAcross<3>(row, columns, out);
        case 4: return averageAcross<4>(row, columns, out);
        default: return averageAcross<0>(row, columns, out);
    }
}

// The loops below are kept free of aliasing so that the compiler runs them
// several values at a time.
void addWeighted(std::uint32_t* __restrict sums, const std::uint32_t* __restrict row, std::uint32_t weight,
                 std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) sums[i] += weight * row[i];
}

void roundSums(unsigned char* __restrict out, const std::uint32_t* __restrict sums, std::size_t count) {
    constexpr int shift = kWeightBits + kAcrossBits;
    constexpr std::uint32_t half = 1u << (shift - 1);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>((sums[i] + half) >> shift);
}

}  // namespace

std::mutex& devilMutex() {
    static std::mutex mutex;
    return mutex;
}

ImageDecode decodeImageFile(const char* path, ILenum typeByName) {
    ImageDecode decode;
    ILenum type = typeByName;
    std::FILE* file = openRegularFile(path);
    if (!file) {
        if (type == IL_TYPE_UNKNOWN) decode.refusals.push_back(IL_INVALID_EXTENSION);
        decode.refusals.push_back(IL_COULD_NOT_OPEN_FILE);
        return decode;
    }
    if (type == IL_TYPE_UNKNOWN) type = ilDetermineTypeF(file);
    decode.type = type;
    if (type == IL_TYPE_UNKNOWN) {
        decode.refusals.push_back(IL_INVALID_EXTENSION);
    } else if (headerDecodedBytes(type, file) > kDecodeByteLimit) {
        decode.refusals.push_back(IL_OUT_OF_MEMORY);
    } else {
        ilSetMemory(allocateWithinLimit, freeDecoded);
        decode.decoded = ilLoadF(type, file);
        if (decode.decoded && !boundImageIsWhole()) {
            decode.decoded = false;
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
    const TextureSides sides = textureSides(image.width, image.height, sideLimit);
    const int width = sides.width, height = sides.height;
    if (width == image.width && height == image.height) return image;
    image.scaled = boxScaleRgb(image.devilPixels, image.width, image.height, width, height);
    image.width = width;
    image.height = height;
    return image;
}

TextureSides textureSides(int width, int height, int sideLimit) {
    const TextureSides fitted = fittedSides(width, height, sideLimit);
    return {gluPowerOfTwo(fitted.width), gluPowerOfTwo(fitted.height)};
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

// One new row at a time, from the source rows it covers, each averaged across
// once: the rows two neighbouring new rows share are not averaged again. A few
// averaged rows and one row of sums are all it holds besides the result.
// Fixed point throughout, rounded once at the end.
std::vector<unsigned char> boxScaleRgb(const unsigned char* pixels, int width, int height, int newWidth,
                                       int newHeight) {
    const Spans columns = coveringSpans(width, newWidth);
    const Spans rows = coveringSpans(height, newHeight);
    const std::size_t rowValues = std::size_t(newWidth) * 3;
    // Consecutive source rows, at most rows.taps of them, never share a slot.
    const std::size_t slots = std::size_t(rows.taps);
    std::vector<std::uint32_t> across(slots * rowValues);
    std::vector<int> acrossRow(slots, -1);
    auto averagedAcross = [&](int sourceRow) -> const std::uint32_t* {
        const std::size_t slot = std::size_t(sourceRow) % slots;
        std::uint32_t* averaged = across.data() + slot * rowValues;
        if (acrossRow[slot] != sourceRow) {
            averageRowAcross(pixels + std::size_t(sourceRow) * width * 3, columns, averaged);
            acrossRow[slot] = sourceRow;
        }
        return averaged;
    };
    std::vector<unsigned char> scaled(rowValues * newHeight);
    std::vector<std::uint32_t> sums(rowValues);
    for (int y = 0; y < newHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        const std::uint32_t* weights = rows.weights.data() + std::size_t(y) * rows.taps;
        for (int r = 0; r < rows.taps; ++r) {
            if (weights[r] == 0) continue;
            addWeighted(sums.data(), averagedAcross(rows.first[y] + r), weights[r], rowValues);
        }
        roundSums(scaled.data() + std::size_t(y) * rowValues, sums.data(), rowValues);
    }
    return scaled;
}
