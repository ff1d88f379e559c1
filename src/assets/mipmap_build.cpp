/*
 * Turns packed RGB pixels into a full stack of mipmap levels in plain memory. Pixels whose sides
 * are both powers of two are moved in as level 0; others are box-scaled into a new level 0. Each
 * further level is computed from the one just finished, down to 1x1. Because level 0 has
 * power-of-two sides, a side above 1 is even at every level, and the halving loops need no case
 * for an odd last row or column.
 */
#include "assets/mipmap_build.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "assets/image_decode.h"

namespace {

constexpr int kComponents = 3;

// A power of two has one bit set, so clearing its lowest bit leaves 0: 8 & 7 is 0, but 6 & 5 is 4.
// The first test keeps out 0, which would pass the second.
bool isPowerOfTwo(int side) { return side > 0 && (side & (side - 1)) == 0; }

std::size_t levelBytes(int width, int height) { return std::size_t(width) * std::size_t(height) * kComponents; }

// Both sides halved: each texel the rounded mean of the 2x2 above it.
void halveBoth(const MipmapLevel& above, MipmapLevel& level) {
    const std::size_t aboveRow = std::size_t(above.width) * kComponents;
    const std::size_t row = std::size_t(level.width) * kComponents;
    for (int y = 0; y < level.height; ++y) {
        const unsigned char* top = above.texels.data() + 2 * std::size_t(y) * aboveRow;
        const unsigned char* bottom = top + aboveRow;
        unsigned char* out = level.texels.data() + std::size_t(y) * row;
        // x counts bytes, not texels: the second texel, x = 3, reads from bytes 6 and 9 of both
        // rows. The + 2 rounds to nearest, so 1, 2, 2, 2 give 2 rather than 1.
        for (std::size_t x = 0; x < row; x += kComponents) {
            const std::size_t left = 2 * x, right = left + kComponents;
            for (int c = 0; c < kComponents; ++c)
                out[x + c] = static_cast<unsigned char>(
                    (top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) >> 2);
        }
    }
}

// One side already 1: neighbouring pairs along the other, a row or a column
// alike, since either is one run of texels.
void halveLine(const MipmapLevel& above, MipmapLevel& level) {
    const std::size_t bytes = level.texels.size();
    const unsigned char* in = above.texels.data();
    unsigned char* out = level.texels.data();
    // No rounding term here, unlike halveBoth: 1 and 2 give 1. The byte match with
    // gluBuild2DMipmaps depends on it. The level above must have at least two texels, which
    // chainBelow's loop condition guarantees.
    for (std::size_t x = 0; x < bytes; x += kComponents) {
        const std::size_t left = 2 * x, right = left + kComponents;
        for (int c = 0; c < kComponents; ++c)
            out[x + c] = static_cast<unsigned char>((in[left + c] + in[right + c]) >> 1);
    }
}

MipmapLevel halved(const MipmapLevel& above) {
    MipmapLevel level;
    level.width = std::max(1, above.width / 2);
    level.height = std::max(1, above.height / 2);
    level.texels.resize(levelBytes(level.width, level.height));
    if (above.width > 1 && above.height > 1)
        halveBoth(above, level);
    else
        halveLine(above, level);
    return level;
}

int levelCount(int width, int height) {
    // Counts halvings of the longer side: 8x2 passes through 8, 4, 2, 1, so 4 levels.
    int count = 1;
    for (int side = std::max(width, height); side > 1; side /= 2) ++count;
    return count;
}

MipmapChain chainBelow(MipmapLevel top) {
    MipmapChain chain;
    chain.components = kComponents;
    chain.format = GL_RGB;
    chain.levels.reserve(std::size_t(levelCount(top.width, top.height)));
    chain.levels.push_back(std::move(top));
    while (chain.levels.back().width > 1 || chain.levels.back().height > 1) {
        MipmapLevel next = halved(chain.levels.back());
        chain.levels.push_back(std::move(next));
    }
    return chain;
}

MipmapLevel scaledToPowersOfTwo(const unsigned char* rgb, int width, int height) {
    MipmapLevel top;
    top.width = gluPowerOfTwo(width);
    top.height = gluPowerOfTwo(height);
    top.texels = boxScaleRgb(rgb, width, height, top.width, top.height);
    return top;
}

}  // namespace

MipmapChain buildMipmapChain(std::vector<unsigned char> rgb, int width, int height) {
    // Without this, a zero or negative side would reach the scaler; the caller gets a chain
    // without levels instead.
    if (width <= 0 || height <= 0) return MipmapChain();
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) return chainBelow(scaledToPowersOfTwo(rgb.data(), width, height));
    MipmapLevel top;
    top.width = width;
    top.height = height;
    top.texels = std::move(rgb);
    return chainBelow(std::move(top));
}
