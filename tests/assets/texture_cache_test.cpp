// Kept mipmap chains: every texture made from a kept chain holds, level by
// level, the texels GLU's mipmap builder gives for the decoded file; a file
// is decoded once until it changes; failures are never kept.
#include "assets/texture_cache.h"

#include <GL/glu.h>
#include <IL/il.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/texture_loader.h"
#include "gl_test.h"
#include "run_folder.h"

namespace {

// Writes an image of the given bytes per pixel (1 grey, 3 RGB, 4 RGBA) with
// DevIL; `texel` gives each pixel's bytes.
template <typename Texel>
void writeImage(const std::string& path, int width, int height, int bytesPerPixel, ILenum fileType, Texel texel) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "square.png" has no parent, and there is no folder to create for it.
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::vector<ILubyte> pixels;
    // Row by row, with the bytes of a pixel side by side, which is the layout ilTexImage takes.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytesPerPixel; ++c) pixels.push_back(static_cast<ILubyte>(texel(x, y, c)));
    // Indexed by the bytes per pixel; the zeros at 0 and 2 fill places that have no format here.
    const ILenum formats[] = {0, IL_LUMINANCE, 0, IL_RGB, IL_RGBA};
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(width, height, 1, static_cast<ILubyte>(bytesPerPixel), formats[bytesPerPixel], IL_UNSIGNED_BYTE,
               pixels.data());
    // DevIL refuses to save over an existing file unless told otherwise, and the tests rewrite the
    // same path.
    ilEnable(IL_FILE_OVERWRITE);
    ASSERT_TRUE(ilSave(fileType, const_cast<char*>(path.c_str()))) << path;
    ilDeleteImages(1, &image);
}

// Busy enough that every level of the chain differs from its neighbours.
int pattern(int x, int y, int c) { return (x * 37 + y * 11 + c * 71 + (x * y) % 29) % 256; }

// The seed shifts the pattern sideways, so the size stays and the colours change: the first texel
// is 0, 71, 142 for seed 0 and 111, 182, 253 for seed 3.
void writePattern(const std::string& path, int width, int height, int seed = 0) {
    writeImage(path, width, height, 3, IL_PNG, [seed](int x, int y, int c) { return pattern(x + seed, y, c); });
}

// The texture as the loader built it before chains were kept: DevIL's RGB
// bytes straight into GLU's mipmap builder.
GLuint buildTheOldWay(const std::string& path) {
    // The reference for the cache tests. It goes through DevIL and GLU directly, so it neither
    // uses the cache nor adds to its decode count. The caller deletes the texture.
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    EXPECT_TRUE(ilLoadImage(path.c_str()));
    // Brings grey and RGBA files to three bytes per pixel as well, so one upload call serves them
    // all.
    EXPECT_TRUE(ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE));
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Size, format and data are read from the image DevIL has bound, so the image may be deleted
    // only after this call.
    gluBuild2DMipmaps(GL_TEXTURE_2D, ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL), ilGetInteger(IL_IMAGE_WIDTH),
                      ilGetInteger(IL_IMAGE_HEIGHT), ilGetInteger(IL_IMAGE_FORMAT), GL_UNSIGNED_BYTE, ilGetData());
    glBindTexture(GL_TEXTURE_2D, 0);
    ilDeleteImages(1, &image);
    return name;
}

// One mipmap level as GL holds it. The internal format is kept too, since equal texels could hide
// a different storage format.
struct Level {
    int width, height;
    GLint internalFormat;
    std::vector<unsigned char> rgba;
};

// Every level the texture has, read back as RGBA.
std::vector<Level> levelsOf(GLuint texture) {
    std::vector<Level> levels;
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int level = 0; level < 32; ++level) {
        // Starts zeroed: if GL rejects the level number, the width stays 0 and the loop ends as it
        // does at a level that does not exist.
        Level l{};
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &l.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &l.height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &l.internalFormat);
        if (l.width == 0 || l.height == 0) break;
        // Four bytes per texel, so rows of RGBA need no padding.
        l.rgba.resize(static_cast<size_t>(l.width) * l.height * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, l.rgba.data());
        levels.push_back(std::move(l));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return levels;
}

// Compares through levelsOf, which leaves no texture bound. A differing number of levels stops
// here, before the loop could index past the shorter list.
void expectSameLevels(GLuint actual, GLuint expected) {
    std::vector<Level> got = levelsOf(actual), want = levelsOf(expected);
    ASSERT_EQ(got.size(), want.size()) << "levels";
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        EXPECT_EQ(got[i].width, want[i].width);
        EXPECT_EQ(got[i].height, want[i].height);
        EXPECT_EQ(got[i].internalFormat, want[i].internalFormat);
        EXPECT_TRUE(got[i].rgba == want[i].rgba) << "texels differ";
    }
}

// The texture's level 0 colour at its first texel.
std::vector<int> firstTexel(GLuint texture) {
    // Empty when the texture has no levels, so a failed load cannot lead to an index out of range.
    std::vector<Level> levels = levelsOf(texture);
    if (levels.empty()) return {};
    return {levels[0].rgba[0], levels[0].rgba[1], levels[0].rgba[2]};
}

// Sets access and modification time to a whole second. The tests can then make two versions of a
// file look equally old, without waiting for the clock.
void setModified(const std::string& path, time_t seconds) {
    timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The exact text of one failed load: the message with the path, the path again on its own line,
// then DevIL's errors, which bring their own line ends.
std::string failureReport(const std::string& path, const std::string& errors) {
    return "LoadTexture: Error Loading file \"" + path + "\"!\n" + path + "\n" + errors;
}

// Each test gets a new fixture and thus an empty folder as its working directory, while the cache
// behind the reference is shared by the tests. It is therefore cleared before and after each one.
struct TextureCacheTest : GlTest {
    RunFolder folder;
    TextureCache& cache = theTextureCache();

    // DevIL has to be initialised before its first use; once for the suite is enough.
    static void SetUpTestSuite() { ilInit(); }
    void SetUp() override {
        GlTest::SetUp();
        cache.clear();
    }
    void TearDown() override { cache.clear(); }

    GLuint load(const std::string& path) { return loadTextureFile(path.c_str()); }
};

// Loads each file twice, so that both ways to a texture are compared with the same reference:
// straight after decoding and from the kept chain.
TEST_F(TextureCacheTest, TexturesFromAKeptChainHoldGlusTexelsAtEveryLevel) {
    struct ImageCase {
        const char* what;
        std::string path;
    };
    writePattern("square.png", 64, 64);
    writePattern("odd.png", 37, 23);  // rows of 111 bytes: no alignment to lean on
    writePattern("tall.png", 5, 300);
    writePattern("dot.png", 1, 1);
    // JPEG loses detail, but that does not matter here: the reference and the cache both decode
    // the same saved file.
    writeImage("grey.jpg", 48, 20, 1, IL_JPG, [](int x, int y, int) { return (x * 5 + y * 9) % 256; });
    // Alpha runs from 0 to 39 * 6 = 234, so it varies across the image and would show if it
    // changed the colours.
    writeImage("alpha.png", 40, 40, 4, IL_PNG, [](int x, int y, int c) { return c == 3 ? x * 6 : pattern(x, y, c); });
    const ImageCase cases[] = {
        {"64x64 RGB", "square.png"}, {"37x23, sides not powers of two", "odd.png"},
        {"5x300", "tall.png"},       {"1x1", "dot.png"},
        {"grey-scale JPEG", "grey.jpg"}, {"RGBA PNG, alpha dropped", "alpha.png"},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        GLuint old = buildTheOldWay(c.path);
        GLuint decoded = load(c.path);  // decoded, its chain kept
        GLuint kept = load(c.path);     // from the kept chain
        ASSERT_NE(decoded, kTextureLoadFailed);
        ASSERT_NE(kept, kTextureLoadFailed);
        EXPECT_NE(kept, decoded) << "every load is a texture of its own";
        expectSameLevels(decoded, old);
        expectSameLevels(kept, old);
        GLint bound;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
        // Texture parameters are read from the bound texture, so it is bound again for the filter
        // and released afterwards.
        glBindTexture(GL_TEXTURE_2D, kept);
        GLint minFilter;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        GLuint all[] = {old, decoded, kept};
        glDeleteTextures(3, all);
    }
}

// Counts decodes while one path is loaded repeatedly and its file is altered in different ways.
// The pixels are compared as well, so a fresh decode that delivered old contents would fail too.
TEST_F(TextureCacheTest, AFileIsDecodedOnceUntilItChanges) {
    writePattern("images/page.png", 16, 16);
    setModified("images/page.png", 1000000000);
    // The counter keeps running, so the tests compare differences and not totals.
    unsigned long decodes = cache.decodes;
    std::vector<GLuint> textures;
    for (int i = 0; i < 5; ++i) textures.push_back(load("images/page.png"));
    EXPECT_EQ(cache.decodes - decodes, 1u);
    std::vector<int> original = firstTexel(textures.back());

    // The lambdas capture nothing, which lets them convert to a plain function pointer.
    struct Change {
        const char* what;
        void (*apply)();
    };
    // The changes build on one another and must keep their order. The first moves the time on by
    // 100 seconds. The second keeps that time but makes the file a byte longer. The third also
    // keeps the time but puts a different file in its place by renaming. A check of the time alone
    // would miss the last two.
    const Change changes[] = {
        {"rewritten in place, same size, newer time",
         [] {
             writePattern("images/page.png", 16, 16, 3);
             setModified("images/page.png", 1000000100);
         }},
        {"rewritten in place, same size, time set back to the same",
         [] {
             writePattern("images/page.png", 16, 16, 5);
             setModified("images/page.png", 1000000100);
             std::filesystem::resize_file("images/page.png", std::filesystem::file_size("images/page.png") + 1);
             setModified("images/page.png", 1000000100);
         }},
        {"replaced by another file with the same time",
         [] {
             writePattern("images/other.png", 16, 16, 9);
             setModified("images/other.png", 1000000100);
             std::filesystem::rename("images/other.png", "images/page.png");
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply();
        decodes = cache.decodes;
        GLuint changed = load("images/page.png");
        // The second load must come from the chain just kept, so both loads together cost one
        // decode.
        GLuint again = load("images/page.png");
        textures.push_back(changed);
        textures.push_back(again);
        EXPECT_EQ(cache.decodes - decodes, 1u) << "read again once, then kept";
        expectSameLevels(again, changed);
        GLuint old = buildTheOldWay("images/page.png");
        expectSameLevels(again, old);
        glDeleteTextures(1, &old);
    }
    // The last change used seed 9, whose first texel is 77, 148, 219 against 0, 71, 142 at the
    // start.
    EXPECT_NE(firstTexel(textures.back()), original);

    // The same name in another folder is another file.
    RunFolder other;
    // The path and the time are the same as before, but the working directory is now the second
    // folder. A cache that knew files by their relative name alone would hand out the wrong
    // picture.
    writePattern("images/page.png", 16, 16, 20);
    setModified("images/page.png", 1000000100);
    decodes = cache.decodes;
    GLuint elsewhere = load("images/page.png");
    EXPECT_EQ(cache.decodes - decodes, 1u);
    GLuint old = buildTheOldWay("images/page.png");
    expectSameLevels(elsewhere, old);
    textures.push_back(elsewhere);
    textures.push_back(old);
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
}

// A failed load leaves no entry behind and removes the one that was there, and repeated failures
// are reported again each time.
TEST_F(TextureCacheTest, FailuresAreNeverKeptAndEachIsReported) {
    writeImage("images/doc2.jpg", 8, 8, 3, IL_JPG, pattern);
    folder.write("images/broken.jpg", "no picture in here");
    const std::string jpegError = "--JPEG library error!\n";

    // A file that never decodes: a report for every load.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(load("images/broken.jpg"), kTextureLoadFailed);
    // The same report a hundred times over, so a missing, shortened or extra message fails the
    // comparison.
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += failureReport("images/broken.jpg", jpegError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(cache.entries.size(), 0u);

    // A kept file that breaks, then goes: its chain is not handed out again.
    GLuint good = load("images/doc2.jpg");
    ASSERT_NE(good, kTextureLoadFailed);
    EXPECT_EQ(cache.entries.size(), 1u);
    // Overwrites the picture after its chain was kept. From here on the old chain must not be
    // used.
    folder.write("images/doc2.jpg", "broken now, and of another size");
    testing::internal::CaptureStdout();
    EXPECT_EQ(load("images/doc2.jpg"), kTextureLoadFailed);
    // The second attempt shows that the first did not leave the old chain in place.
    EXPECT_EQ(load("images/doc2.jpg"), kTextureLoadFailed);
    std::filesystem::remove("images/doc2.jpg");
    // With the file gone, DevIL's message changes from a decoding error to one about opening it.
    EXPECT_EQ(load("images/doc2.jpg"), kTextureLoadFailed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              failureReport("images/doc2.jpg", jpegError) + failureReport("images/doc2.jpg", jpegError) +
                  failureReport("images/doc2.jpg", "--Could not open file!\n"));
    EXPECT_EQ(cache.entries.size(), 0u);
    // The texture loaded earlier is still the test's to delete, although its chain has left the
    // cache.
    glDeleteTextures(1, &good);
}

// Fills a cache that has room for two chains with three, using one of the first two again in
// between, so that age and last use point to different victims.
TEST_F(TextureCacheTest, ChainsBeyondTheBudgetGoLeastRecentlyUsedFirst) {
    for (const char* path : {"a.png", "b.png", "c.png"}) writePattern(path, 32, 32);
    size_t oneChain = 0;
    std::vector<GLuint> textures;
    textures.push_back(load("a.png"));
    // The cache was empty before, so its byte count is now the size of one chain.
    oneChain = cache.bytes;
    // Level 0 alone takes 32 * 32 * 3 = 3072 bytes, so a larger count shows that the smaller
    // levels are counted too. The assertion comes before the budget is lowered, so a failure here
    // leaves the budget as it was.
    ASSERT_GT(oneChain, 32u * 32 * 3);
    // Exactly two chains fit. With a and b in place, c needs a third share and one chain has to
    // go; b was used least recently.
    cache.byteBudget = 2 * oneChain;
    textures.push_back(load("b.png"));
    textures.push_back(load("a.png"));  // a is now the more recent
    textures.push_back(load("c.png"));  // b goes
    EXPECT_EQ(cache.entries.size(), 2u);
    EXPECT_LE(cache.bytes, cache.byteBudget);
    unsigned long decodes = cache.decodes;
    // The two survivors are loaded before b, because bringing b back pushes out one of them.
    textures.push_back(load("a.png"));
    textures.push_back(load("c.png"));
    EXPECT_EQ(cache.decodes, decodes);
    textures.push_back(load("b.png"));
    EXPECT_EQ(cache.decodes, decodes + 1);
    // The cache outlives this test, so the small budget must not stay: 256 << 20 is 268435456
    // bytes.
    cache.byteBudget = 256u << 20;
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
}

}  // namespace
