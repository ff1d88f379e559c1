// The mipmap chain built on the CPU: for sides that are powers of two, every
// level is GLU's, read back from the driver; other sides are box-scaled to
// GLU's powers of two first, and the levels below are plain 2x2 means.
#include "assets/mipmap_build.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/image_decode.h"
#include "gl_test.h"

namespace {

// Noise that differs in every byte, so any slip of rounding or of a
// neighbour shows on some level.
std::vector<unsigned char> noise(int width, int height) {
    // The width is widened first, so the product is worked out in std::size_t and not in int.
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    // The seed comes from the size alone, so each run sees the same bytes and a failure can be
    // repeated.
    unsigned state = 12345u + unsigned(width) * 7919u + unsigned(height);
    for (unsigned char& byte : rgb) {
        // Unsigned arithmetic wraps by definition, so the overflow here is harmless. The byte is
        // taken from bits 23 to 30, because the low bits of such a generator repeat after short
        // periods.
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 23);
    }
    return rgb;
}

// The reference chain: GLU builds it in a texture, and it is read back level by level before the
// texture is deleted.
MipmapChain glusChain(const std::vector<unsigned char>& rgb, int width, int height) {
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // The rows are packed without padding. With the default alignment of 4, a row one pixel wide
    // would be taken as 4 bytes long instead of 3, and GLU would read past the end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPopClientAttrib();
    MipmapChain chain = MipmapChain::readFrom(name, 3, GL_RGB);
    glDeleteTextures(1, &name);
    return chain;
}

void expectSameChain(const MipmapChain& got, const MipmapChain& want) {
    // The counts must agree before the loop indexes both chains. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(got.levels.size(), want.levels.size()) << "levels";
    EXPECT_EQ(got.components, want.components);
    EXPECT_EQ(got.format, want.format);
    for (std::size_t i = 0; i < want.levels.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        EXPECT_EQ(got.levels[i].width, want.levels[i].width);
        EXPECT_EQ(got.levels[i].height, want.levels[i].height);
        EXPECT_TRUE(got.levels[i].texels == want.levels[i].texels) << "texels differ";
    }
}

struct MipmapBuildTest : GlTest {};

TEST_F(MipmapBuildTest, SidesThatArePowersOfTwoGiveGlusChainAtEveryLevel) {
    const struct {
        int width, height;
    } shapes[] = {{1, 1}, {2, 2}, {2, 1}, {1, 2}, {1, 16}, {32, 1}, {8, 2}, {2, 64}, {64, 64}, {256, 32}, {16, 512}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        const std::vector<unsigned char> rgb = noise(shape.width, shape.height);
        const MipmapChain glu = glusChain(rgb, shape.width, shape.height);
        expectSameChain(buildMipmapChain(rgb, shape.width, shape.height), glu);
        std::vector<unsigned char> given = rgb;
        // Moving a vector hands over its buffer, so this address, noted before the move, must turn
        // up again as level 0.
        const unsigned char* pixels = given.data();
        const MipmapChain taken = buildMipmapChain(std::move(given), shape.width, shape.height);
        expectSameChain(taken, glu);
        EXPECT_EQ(taken.levels[0].texels.data(), pixels) << "level 0 is the pixels given, not a copy";
    }
}

TEST_F(MipmapBuildTest, OtherSidesAreBoxScaledToGlusPowersOfTwoThenHalved) {
    // 3x2 grey rows 0 90 180 and 30 120 244: 3 -> 4 columns of 0, 1/3 + 2/3,
    // 2/3 + 1/3 and 1 source texels; then 2x2 means (707 / 4 -> 176) and a
    // pair (221 / 2 -> 110) as GLU rounds them.
    std::vector<unsigned char> rgb;
    for (int grey : {0, 90, 180, 30, 120, 244}) rgb.insert(rgb.end(), 3, static_cast<unsigned char>(grey));
    const MipmapChain chain = buildMipmapChain(rgb, 3, 2);
    // The left block is 0 + 60 + 30 + 90 = 180, and 182 / 4 gives 45. The right one is 120 + 180 +
    // 161 + 244 = 705, and the 2 added for rounding makes the 707. A pair gets no such addition,
    // so 45 + 176 = 221 halves to 110.
    const std::vector<std::vector<int>> greys = {{0, 60, 120, 180, 30, 90, 161, 244}, {45, 176}, {110}};
    ASSERT_EQ(chain.levels.size(), greys.size());
    for (std::size_t i = 0; i < greys.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        std::vector<unsigned char> expected;
        for (int grey : greys[i]) expected.insert(expected.end(), 3, static_cast<unsigned char>(grey));
        EXPECT_TRUE(chain.levels[i].texels == expected);
    }
    EXPECT_EQ(chain.levels[0].width, 4);
    EXPECT_EQ(chain.levels[0].height, 2);
}

TEST_F(MipmapBuildTest, AFlatImageOfAnySidesStaysExactlyFlatOnEveryLevel) {
    const struct {
        int width, height, levels;
    } shapes[] = {{3, 1, 3}, {37, 23, 6}, {5, 300, 9}, {1920, 1080, 12}, {1, 768, 11}};
    // Three different values, so channels that were swapped or mixed would show.
    const unsigned char colour[3] = {201, 37, 118};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        std::vector<unsigned char> rgb;
        for (int i = 0; i < shape.width * shape.height; ++i) rgb.insert(rgb.end(), colour, colour + 3);
        const MipmapChain chain = buildMipmapChain(std::move(rgb), shape.width, shape.height);
        ASSERT_EQ(int(chain.levels.size()), shape.levels);
        EXPECT_EQ(chain.levels[0].width, gluPowerOfTwo(shape.width));
        EXPECT_EQ(chain.levels[0].height, gluPowerOfTwo(shape.height));
        for (const MipmapLevel& level : chain.levels) {
            // The size is asserted first, so the byte loop covers exactly the level's pixels.
            ASSERT_EQ(level.texels.size(), std::size_t(level.width) * level.height * 3);
            for (std::size_t i = 0; i < level.texels.size(); ++i)
                ASSERT_EQ(level.texels[i], colour[i % 3]) << level.width << "x" << level.height << " byte " << i;
        }
        EXPECT_EQ(chain.levels.back().width * chain.levels.back().height, 1);
    }
}

}  // namespace
