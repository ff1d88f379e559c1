// Shared textures and kept chains: the documents of one file share one
// texture, deleted with the last of them; a file that changed on disk gets a
// texture of its own; a file shown again after its last texture went comes
// from the kept chain, level by level the texels of a fresh build; failures
// are never shared nor kept; the stamp tells every change of a file apart.
#include "assets/texture_registry.h"

#include <GL/glu.h>
#include <IL/il.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/mipmap_build.h"
#include "assets/texture_cache.h"
#include "assets/jpeg_decode.h"
#include "assets/texture_loader.h"
#include "flat_images.h"
#include "gl_test.h"
#include "run_folder.h"
#include "test_files.h"

namespace {

// Writes an image of the given bytes per pixel (1 grey, 3 RGB, 4 RGBA) with
// DevIL; `texel` gives each pixel's bytes.
template <typename Texel>
void writeImage(const std::string& path, int width, int height, int bytesPerPixel, ILenum fileType, Texel texel) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::vector<ILubyte> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytesPerPixel; ++c) pixels.push_back(static_cast<ILubyte>(texel(x, y, c)));
    const ILenum formats[] = {0, IL_LUMINANCE, 0, IL_RGB, IL_RGBA};
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(width, height, 1, static_cast<ILubyte>(bytesPerPixel), formats[bytesPerPixel], IL_UNSIGNED_BYTE,
               pixels.data());
    ilEnable(IL_FILE_OVERWRITE);
    ASSERT_TRUE(ilSave(fileType, const_cast<char*>(path.c_str()))) << path;
    ilDeleteImages(1, &image);
}

// Busy enough that every level of the chain differs from its neighbours.
int pattern(int x, int y, int c) { return (x * 37 + y * 11 + c * 71 + (x * y) % 29) % 256; }

void writePattern(const std::string& path, int width, int height, int seed = 0, ILenum fileType = IL_PNG) {
    writeImage(path, width, height, 3, fileType, [seed](int x, int y, int c) { return pattern(x + seed, y, c); });
}

// Uncompressed: every picture of one size is a file of one size.
void writeBitmap(const std::string& path, int seed) { writePattern(path, 16, 16, seed, IL_BMP); }

// The texture as the loader built it before chains were kept, from DevIL's
// RGB bytes: GLU's mipmap builder where the sides are powers of two (the
// loader's own builder gives the same bytes there), else the loader's builder,
// which box-scales them where GLU rescaled them its own way.
GLuint buildTheOldWay(const std::string& path) {
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilEnable(IL_ORIGIN_SET);  // top row first, as the loader's decoders give it
    ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
    EXPECT_TRUE(ilLoadImage(path.c_str()));
    EXPECT_TRUE(ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE));
    const int width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
    auto powerOfTwo = [](int side) { return side > 0 && (side & (side - 1)) == 0; };
    GLuint name;
    if (powerOfTwo(width) && powerOfTwo(height)) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL), width, height,
                          ilGetInteger(IL_IMAGE_FORMAT), GL_UNSIGNED_BYTE, ilGetData());
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        const ILubyte* rgb = ilGetData();
        name = buildMipmapChain({rgb, rgb + std::size_t(width) * height * 3}, width, height).upload();
    }
    ilDeleteImages(1, &image);
    return name;
}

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
        Level l{};
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &l.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &l.height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &l.internalFormat);
        if (l.width == 0 || l.height == 0) break;
        l.rgba.resize(static_cast<size_t>(l.width) * l.height * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, l.rgba.data());
        levels.push_back(std::move(l));
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return levels;
}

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

void setModified(const std::string& path, time_t seconds, long nanoseconds = 0) {
    timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string failureReport(const std::string& path, const std::string& errors) {
    return "LoadTexture: Error Loading file \"" + path + "\"!\n" + path + "\n" + errors;
}

struct TextureRegistryTest : GlTest {
    RunFolder folder;
    TextureRegistry& registry = theTextureRegistry();
    TextureCache& cache = theTextureCache();

    static void SetUpTestSuite() { ilInit(); }
    void SetUp() override {
        GlTest::SetUp();
        cache.clear();
    }
    void TearDown() override {
        EXPECT_EQ(registry.textureCount(), 0u) << "every share given back";
        cache.clear();
    }

    GLuint acquire(const std::string& path) { return acquireSharedTexture(path.c_str()); }
    unsigned users(GLuint name) {
        const SharedTexture* shared = registry.find(name);
        return shared ? shared->users : 0;
    }
};

TEST_F(TextureRegistryTest, DocumentsOfOneFileShareATextureThatGoesWithTheLast) {
    writePattern("images/page.png", 37, 23);
    unsigned long decodes = registry.counts().decodes;
    std::vector<GLuint> shares;
    for (int i = 0; i < 5; ++i) shares.push_back(acquire("images/page.png"));
    EXPECT_EQ(registry.counts().decodes - decodes, 1u);
    for (GLuint share : shares) EXPECT_EQ(share, shares[0]);
    EXPECT_EQ(users(shares[0]), 5u);
    const SharedTexture* shared = registry.find(shares[0]);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->imageWidth, 37) << "the image's own size, not GLU's rescaled one";
    EXPECT_EQ(shared->imageHeight, 23);
    GLint bound;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    GLuint old = buildTheOldWay("images/page.png");
    expectSameLevels(shares[0], old);

    for (int i = 0; i < 4; ++i) releaseSharedTexture(shares[i]);
    EXPECT_TRUE(glIsTexture(shares[0])) << "one document still shows it";
    EXPECT_EQ(users(shares[0]), 1u);
    EXPECT_EQ(cache.entries.size(), 0u) << "nothing kept while the texture lives";
    releaseSharedTexture(shares[4]);
    EXPECT_FALSE(glIsTexture(shares[0]));
    EXPECT_EQ(registry.find(shares[0]), nullptr);

    // A texture the registry never handed out has one owner.
    GLuint own = buildTheOldWay("images/page.png");
    releaseSharedTexture(own);
    EXPECT_FALSE(glIsTexture(own));
    glDeleteTextures(1, &old);
}

TEST_F(TextureRegistryTest, AFileShownAgainComesFromItsKeptChainWithAFreshBuildsTexelsAtEveryLevel) {
    writePattern("square.png", 64, 64);
    writePattern("odd.png", 37, 23);  // rows of 111 bytes: no alignment to lean on
    writePattern("tall.png", 5, 300);
    writePattern("dot.png", 1, 1);
    writeImage("grey.jpg", 48, 20, 1, IL_JPG, [](int x, int y, int) { return (x * 5 + y * 9) % 256; });
    writeImage("alpha.png", 40, 40, 4, IL_PNG, [](int x, int y, int c) { return c == 3 ? 255 : pattern(x, y, c); });
    struct ImageCase {
        const char* what;
        const char* path;
        int width, height;
    };
    const ImageCase cases[] = {
        {"64x64 RGB", "square.png", 64, 64},     {"37x23, sides not powers of two", "odd.png", 37, 23},
        {"5x300", "tall.png", 5, 300},           {"1x1", "dot.png", 1, 1},
        {"grey-scale JPEG", "grey.jpg", 48, 20}, {"opaque RGBA PNG", "alpha.png", 40, 40},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        GLuint old = buildTheOldWay(c.path);
        GLuint decoded = acquire(c.path);
        ASSERT_NE(decoded, kTextureLoadFailed);
        expectSameLevels(decoded, old);
        releaseSharedTexture(decoded);  // the last share: its chain is kept
        EXPECT_EQ(cache.entries.size(), 1u);
        unsigned long decodes = registry.counts().decodes;
        GLuint kept = acquire(c.path);
        EXPECT_EQ(registry.counts().decodes, decodes) << "not decoded again";
        EXPECT_EQ(cache.entries.size(), 0u) << "the texture holds the image again";
        expectSameLevels(kept, old);
        const SharedTexture* shared = registry.find(kept);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->imageWidth, c.width);
        EXPECT_EQ(shared->imageHeight, c.height);
        GLint bound;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
        glBindTexture(GL_TEXTURE_2D, kept);
        GLint minFilter;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        releaseSharedTexture(kept);
        glDeleteTextures(1, &old);
        cache.clear();
    }
}

// A change of the file on disk while documents show it, and after the last
// of them went (its chain kept): either way the next document gets the file
// as it is now, and the documents made before keep what they showed.
TEST_F(TextureRegistryTest, AFileThatChangedGetsATextureOfItsOwn) {
    struct Change {
        const char* what;
        void (*apply)();
    };
    const char* const page = "images/page.bmp";
    const Change changes[] = {
        {"rewritten in place, same size, newer time",
         [] {
             writeBitmap("images/page.bmp", 3);
             setModified("images/page.bmp", 1000000100);
         }},
        {"rewritten in place, same size, its time put back (cp -p, touch -r)",
         [] {
             struct stat before;
             ASSERT_EQ(stat("images/page.bmp", &before), 0);
             writeBitmap("images/other.bmp", 5);
             std::string bytes = files::readFile("images/other.bmp");
             ASSERT_EQ(bytes.size(), static_cast<size_t>(before.st_size));
             usleep(20000);  // past the file system's clock tick, so the inode's change time moves
             files::writeFile("images/page.bmp", bytes);
             timespec times[2] = {before.st_mtim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, "images/page.bmp", times, 0), 0);
         }},
        {"replaced by another file of the same size and time",
         [] {
             struct stat before;
             ASSERT_EQ(stat("images/page.bmp", &before), 0);
             writeBitmap("images/other.bmp", 9);
             timespec times[2] = {before.st_mtim, before.st_mtim};
             ASSERT_EQ(utimensat(AT_FDCWD, "images/other.bmp", times, 0), 0);
             std::filesystem::rename("images/other.bmp", "images/page.bmp");
         }},
    };
    for (bool whileShown : {true, false}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + (whileShown ? ", while shown" : ", after the last went"));
            writeBitmap(page, 0);
            setModified(page, 1000000000, 123456789);
            GLuint before = acquire(page);
            std::vector<Level> shown = levelsOf(before);
            if (!whileShown) releaseSharedTexture(before);
            change.apply();
            unsigned long decodes = registry.counts().decodes;
            GLuint after = acquire(page);
            GLuint again = acquire(page);
            EXPECT_EQ(registry.counts().decodes - decodes, 1u) << "read again once, then shared";
            EXPECT_EQ(again, after);
            GLuint old = buildTheOldWay(page);
            expectSameLevels(after, old);
            EXPECT_FALSE(levelsOf(after)[0].rgba == shown[0].rgba) << "the new contents";
            if (whileShown) {
                EXPECT_NE(after, before);
                ASSERT_TRUE(glIsTexture(before));
                EXPECT_TRUE(levelsOf(before)[0].rgba == shown[0].rgba) << "earlier documents keep theirs";
                releaseSharedTexture(before);
                EXPECT_FALSE(glIsTexture(before));
                EXPECT_TRUE(glIsTexture(after));
            }
            releaseSharedTexture(after);
            releaseSharedTexture(again);
            glDeleteTextures(1, &old);
            cache.clear();
        }
    }

    // The same name in another folder is another file.
    writePattern("images/page.png", 16, 16);
    setModified("images/page.png", 1000000100);
    GLuint here = acquire("images/page.png");
    {
        RunFolder other;
        writePattern("images/page.png", 16, 16, 20);
        setModified("images/page.png", 1000000100);
        GLuint elsewhere = acquire("images/page.png");
        EXPECT_NE(elsewhere, here);
        GLuint old = buildTheOldWay("images/page.png");
        expectSameLevels(elsewhere, old);
        releaseSharedTexture(elsewhere);
        glDeleteTextures(1, &old);
    }
    releaseSharedTexture(here);
}

// Every part of the stamp tells two files apart: one differing in any single
// part is another file. The parts as read are the file's own.
TEST_F(TextureRegistryTest, TheStampTellsEveryPartOfAFileApart) {
    writePattern("page.png", 16, 16);
    setModified("page.png", 1000000000, 123456789);
    FileStamp stamp;
    ASSERT_TRUE(stamp.read("page.png"));
    struct stat status;
    ASSERT_EQ(stat("page.png", &status), 0);
    EXPECT_EQ(stamp.path, std::filesystem::absolute("page.png").string());
    EXPECT_EQ(stamp.device, status.st_dev);
    EXPECT_EQ(stamp.inode, status.st_ino);
    EXPECT_EQ(stamp.size, static_cast<unsigned long long>(status.st_size));
    EXPECT_EQ(stamp.modifiedSeconds, 1000000000);
    EXPECT_EQ(stamp.modifiedNanoseconds, 123456789);
    EXPECT_EQ(stamp.changedSeconds, status.st_ctim.tv_sec);
    EXPECT_EQ(stamp.changedNanoseconds, status.st_ctim.tv_nsec);
    EXPECT_TRUE(stamp.sameFileAs(stamp));

    struct Part {
        const char* what;
        void (*change)(FileStamp&);
    };
    const Part parts[] = {
        {"path", [](FileStamp& s) { s.path += "x"; }},
        {"device", [](FileStamp& s) { s.device += 1; }},
        {"inode", [](FileStamp& s) { s.inode += 1; }},
        {"size", [](FileStamp& s) { s.size += 1; }},
        {"modified, seconds", [](FileStamp& s) { s.modifiedSeconds += 1; }},
        {"modified, nanoseconds", [](FileStamp& s) { s.modifiedNanoseconds += 1; }},
        {"inode changed, seconds", [](FileStamp& s) { s.changedSeconds += 1; }},
        {"inode changed, nanoseconds", [](FileStamp& s) { s.changedNanoseconds += 1; }},
    };
    for (const Part& part : parts) {
        FileStamp other = stamp;
        part.change(other);
        EXPECT_FALSE(stamp.sameFileAs(other)) << part.what;
        EXPECT_FALSE(other.sameFileAs(stamp)) << part.what;
    }
    EXPECT_FALSE(stamp.read("no-such-file.png"));
    std::filesystem::create_directory("folder.png");
    EXPECT_FALSE(stamp.read("folder.png")) << "not a regular file";
}

TEST_F(TextureRegistryTest, FailuresAreNeverSharedNorKeptAndEachIsReported) {
    writeImage("images/doc2.jpg", 8, 8, 3, IL_JPG, pattern);
    folder.write("images/broken.jpg", "no picture in here");
    const std::string jpegError = "--JPEG library error!\n";

    // A file that never decodes: a report for every document.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(acquire("images/broken.jpg"), kTextureLoadFailed);
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += failureReport("images/broken.jpg", jpegError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(registry.textureCount(), 0u);
    releaseSharedTexture(kTextureLoadFailed);  // what a document with a failed image gives back: harmless

    // A shown file that breaks, then goes: nothing of it is handed out again.
    GLuint good = acquire("images/doc2.jpg");
    ASSERT_NE(good, kTextureLoadFailed);
    releaseSharedTexture(good);
    EXPECT_EQ(cache.entries.size(), 1u);
    folder.write("images/doc2.jpg", "broken now, and of another size");
    testing::internal::CaptureStdout();
    EXPECT_EQ(acquire("images/doc2.jpg"), kTextureLoadFailed);
    EXPECT_EQ(acquire("images/doc2.jpg"), kTextureLoadFailed);
    std::filesystem::remove("images/doc2.jpg");
    EXPECT_EQ(acquire("images/doc2.jpg"), kTextureLoadFailed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              failureReport("images/doc2.jpg", jpegError) + failureReport("images/doc2.jpg", jpegError) +
                  failureReport("images/doc2.jpg", "--Could not open file!\n"));
    EXPECT_EQ(cache.entries.size(), 0u);
}

TEST_F(TextureRegistryTest, ChainsBeyondTheBudgetGoLeastRecentlyUsedFirst) {
    for (const char* path : {"a.png", "b.png", "c.png"}) writePattern(path, 32, 32);
    auto showAndLeave = [&](const char* path) { releaseSharedTexture(acquire(path)); };
    showAndLeave("a.png");
    size_t oneChain = cache.bytes;
    ASSERT_GT(oneChain, 32u * 32 * 3);
    cache.byteBudget = 2 * oneChain;
    showAndLeave("b.png");
    showAndLeave("a.png");  // a is now the more recent
    showAndLeave("c.png");  // b goes
    EXPECT_EQ(cache.entries.size(), 2u);
    EXPECT_LE(cache.bytes, cache.byteBudget);
    unsigned long decodes = registry.counts().decodes;
    showAndLeave("a.png");
    showAndLeave("c.png");
    EXPECT_EQ(registry.counts().decodes, decodes);
    showAndLeave("b.png");
    EXPECT_EQ(registry.counts().decodes, decodes + 1);
    cache.byteBudget = 256u << 20;
}

// The sky and the ground are loaded once each: nothing of them is kept.
TEST_F(TextureRegistryTest, PlainLoadsKeepNothing) {
    writePattern("sky.png", 32, 32);
    GLuint first = loadTextureFile("sky.png");
    GLuint second = loadTextureFile("sky.png");
    EXPECT_NE(first, second);
    EXPECT_EQ(cache.entries.size(), 0u);
    EXPECT_EQ(registry.textureCount(), 0u);
    expectSameLevels(second, first);
    GLuint both[] = {first, second};
    glDeleteTextures(2, both);
}

}  // namespace

namespace {

struct LevelSize {
    GLint width = 0, height = 0;
};

LevelSize levelZeroSize(GLuint texture) {
    LevelSize size;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.height);
    glBindTexture(GL_TEXTURE_2D, 0);
    return size;
}

}  // namespace

// A document's photo is held at 2048 texels on its longer side at most (GLU then
// rounds each side to its nearest power of two), while the sky and the ground keep
// the loader's own limit; the document still knows the photo's own size.
// A document first gets an overview of at most 512 texels; its full texture,
// loaded when it stands large on screen, is at most 2048.
TEST_F(TextureRegistryTest, ADocumentsTextureIsAnOverviewAndItsFullTextureAtMost2048OnItsLongerSide) {
    struct PhotoCase {
        int width, height;
        LevelSize overview;  // level 0 of the shared texture's overview
        LevelSize full;      // level 0 of the full texture
    };
    const PhotoCase cases[] = {
        {4200, 3000, {512, 256}, {2048, 1024}},  // scaled to 2048 x 1463
        {3000, 4200, {256, 512}, {1024, 2048}},
        {3840, 2400, {512, 256}, {2048, 1024}},  // scaled to 2048 x 1280
        {1920, 1080, {512, 256}, {2048, 1024}},  // not scaled; rounded to powers of two alone
    };
    for (const PhotoCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::filesystem::copy_file(files::flatJpeg(c.width, c.height), "photo.jpg",
                                   std::filesystem::copy_options::overwrite_existing);
        GLuint document = acquire("photo.jpg");
        ASSERT_NE(document, kTextureLoadFailed);
        const SharedTexture* shared = registry.find(document);
        ASSERT_NE(shared, nullptr);
        LevelSize size = levelZeroSize(shared->overviewName);
        EXPECT_EQ(size.width, c.overview.width);
        EXPECT_EQ(size.height, c.overview.height);
        // What its documents draw far off: the overview's level 2.
        LevelSize far = levelZeroSize(document);
        EXPECT_EQ(far.width, c.overview.width / 4);
        EXPECT_EQ(far.height, c.overview.height / 4);
        EXPECT_EQ(shared->imageWidth, c.width);
        EXPECT_EQ(shared->imageHeight, c.height);
        EXPECT_EQ(shared->fullTextureWidth, c.full.width);
        EXPECT_EQ(shared->fullTextureHeight, c.full.height);
        // As the full-texture loader decodes it.
        DecodedTexture full = decodeTextureChain("photo.jpg", kDocumentTextureSideLimit, JpegDecoding::Reduced);
        ASSERT_TRUE(full.decoded);
        EXPECT_EQ(full.chain.levels[0].width, c.full.width);
        EXPECT_EQ(full.chain.levels[0].height, c.full.height);
        releaseSharedTexture(document);
        cache.clear();
    }
    std::filesystem::copy_file(files::flatJpeg(4200, 3000), "sky.jpg");
    GLuint sky = loadTextureFile("sky.jpg");
    EXPECT_EQ(levelZeroSize(sky).width, kTextureSideLimit);
    glDeleteTextures(1, &sky);
}

TEST_F(TextureRegistryTest, AFileWithAPathOfMoreThan200CharactersLoadsAndIsShared) {
    const std::string path =
        std::filesystem::absolute("deep/" + std::string(150, 'f') + "/" + std::string(100, 'g') + ".png").string();
    ASSERT_GT(path.size(), 250u);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writePattern(path, 37, 23);
    unsigned long decodes = registry.counts().decodes;
    testing::internal::CaptureStdout();
    GLuint first = acquire(path);
    GLuint second = acquire(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(first, kTextureLoadFailed);
    EXPECT_EQ(second, first);
    EXPECT_EQ(registry.counts().decodes - decodes, 1u);
    GLuint old = buildTheOldWay(path);
    expectSameLevels(first, old);
    glDeleteTextures(1, &old);
    releaseSharedTexture(first);
    releaseSharedTexture(second);
}

namespace {

// A photo with detail at the texture's own scale: waves of 40 to 56 pixels,
// another phase in each channel, so that a coarser decode or channels out of
// order show. Written with libjpeg in the colour space asked (grey, RGB or
// CMYK), at high quality.
void writeWavyJpeg(const std::string& path, int width, int height, J_COLOR_SPACE space) {
    const int components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    ASSERT_TRUE(files::writeJpegRows(path, width, height, space, 92, files::JpegCoding::Baseline,
                                     [&](int rowIndex, JSAMPLE* row) {
                                         const double y = rowIndex;
                                         for (int x = 0; x < width; ++x)
                                             for (int c = 0; c < components; ++c)
                                                 row[std::size_t(x) * components + c] = JSAMPLE(
                                                     128 + 90 * std::sin(x / (7.0 + c) + c) *
                                                               std::cos(y / (9.0 - c) + 2 * c));
                                     }));
}

// Whether the JPEG decoder takes the photo at a reduced scale for that texture limit.
bool reducedDecode(const char* path, int sideLimit) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    const DecodedPixels pixels = decodeJpeg(file, sideLimit, true);
    std::fclose(file);
    return pixels.decoded() && pixels.width < pixels.imageWidth;
}

double meanAbsoluteDifference(const std::vector<unsigned char>& one, const std::vector<unsigned char>& other) {
    double sum = 0;
    for (std::size_t i = 0; i < one.size(); ++i) sum += std::abs(int(one[i]) - int(other[i]));
    return one.empty() ? 0 : sum / double(one.size());
}

}  // namespace

// A JPEG photo far larger than a document's texture is decoded by libjpeg at a half, a quarter
// or an eighth of its size: the texture keeps the size the whole decode and its box filter
// gave, and its texels differ from those by little (CMYK too). Smaller and non-document images
// are decoded whole, as before.
TEST_F(TextureRegistryTest, ALargeJpegPhotoDecodedReducedMakesTheTextureTheWholeDecodeMade) {
    struct PhotoCase {
        const char* what;
        int width, height;
        J_COLOR_SPACE space;
        bool reduced;
        LevelSize document;
    };
    const PhotoCase cases[] = {
        {"landscape, at a half", 3840, 2400, JCS_RGB, true, {2048, 1024}},
        {"portrait, at a half", 2400, 3840, JCS_RGB, true, {1024, 2048}},
        {"panorama, at a quarter", 8400, 1200, JCS_RGB, true, {2048, 256}},
        {"grey-scale, at a half", 4200, 3000, JCS_GRAYSCALE, true, {2048, 1024}},
        {"CMYK, at a half", 4200, 3000, JCS_CMYK, true, {2048, 1024}},
        {"barely over the limit, whole", 2100, 1400, JCS_RGB, false, {2048, 1024}},
    };
    for (const PhotoCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeWavyJpeg("photo.jpg", c.width, c.height, c.space);
        EXPECT_EQ(reducedDecode("photo.jpg", kDocumentTextureSideLimit), c.reduced);
        // The overview, as the registry makes it, and the full texture, as the full-texture loader does.
        GLuint document = acquire("photo.jpg");
        ASSERT_NE(registry.find(document), nullptr);
        const GLuint overview = registry.find(document)->overviewName;
        GLuint wholeOverview = decodeTextureFile("photo.jpg", nullptr, kOverviewSideLimit);
        DecodedTexture decodedFull = decodeTextureChain("photo.jpg", kDocumentTextureSideLimit, JpegDecoding::Reduced);
        ASSERT_TRUE(decodedFull.decoded);
        GLuint full = decodedFull.chain.upload();
        GLuint whole = decodeTextureFile("photo.jpg", nullptr, kDocumentTextureSideLimit);
        ASSERT_NE(document, kTextureLoadFailed);
        ASSERT_NE(wholeOverview, kTextureLoadFailed);
        ASSERT_NE(whole, kTextureLoadFailed);
        // The overview is averaged twice (the scaled decode's blocks, then to the texture's
        // sides), which softens the wavy lines a little more than averaging once.
        const struct {
            const char* what;
            GLuint texture, wholeDecode;
            int longerSide;
            double meanDifference;
        } levels[] = {{"overview", overview, wholeOverview, kOverviewSideLimit, 5.0},
                      {"full", full, whole, std::max(c.document.width, c.document.height), 3.0}};
        for (const auto& level : levels) {
            SCOPED_TRACE(level.what);
            std::vector<Level> got = levelsOf(level.texture), want = levelsOf(level.wholeDecode);
            EXPECT_EQ(std::max(got[0].width, got[0].height), level.longerSide);
            EXPECT_EQ(got[0].width, want[0].width);
            EXPECT_EQ(got[0].height, want[0].height);
            ASSERT_EQ(got[0].rgba.size(), want[0].rgba.size());
            EXPECT_LT(meanAbsoluteDifference(got[0].rgba, want[0].rgba), level.meanDifference);
        }
        std::vector<Level> got = levelsOf(full);
        EXPECT_EQ(got[0].width, c.document.width);
        EXPECT_EQ(got[0].height, c.document.height);
        const SharedTexture* shared = registry.find(document);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->imageWidth, c.width);
        EXPECT_EQ(shared->imageHeight, c.height);
        releaseSharedTexture(document);
        GLuint made[] = {wholeOverview, full, whole};
        glDeleteTextures(3, made);
        cache.clear();
    }
    // The sky and the ground keep the whole decode.
    writeWavyJpeg("sky.jpg", 8400, 1200, JCS_RGB);
    testing::internal::CaptureStdout();
    GLuint sky = loadTextureFile("sky.jpg");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(levelZeroSize(sky).width, kTextureSideLimit);
    glDeleteTextures(1, &sky);
}

// libjpeg rounds a reduced side up, and so must the choice of scale: a photo 4089 wide at an
// eighth is 512 wide, which still covers the overview's 512 texels.
TEST_F(TextureRegistryTest, AReducedDecodeTakesTheSmallestScaleWhoseRoundedUpSidesCoverTheTexture) {
    writeWavyJpeg("photo.jpg", 4089, 2100, JCS_RGB);
    std::FILE* file = std::fopen("photo.jpg", "rb");
    ASSERT_NE(file, nullptr);
    DecodedPixels overview = decodeJpeg(file, kOverviewSideLimit, true);
    std::fclose(file);
    ASSERT_TRUE(overview.decoded());
    EXPECT_EQ(overview.width, 512) << "at an eighth";
    EXPECT_EQ(overview.height, 263);
    EXPECT_EQ(overview.imageWidth, 4089);
}

// A broken large photo fails as the whole decode fails, with the same report, every time.
TEST_F(TextureRegistryTest, ABrokenLargeJpegPhotoIsReportedAsTheWholeDecodeReportsIt) {
    writeWavyJpeg("good.jpg", 3840, 2400, JCS_RGB);
    const std::string photo = files::readFile("good.jpg");
    std::string scrambled = photo;
    for (std::size_t i = scrambled.size() / 3; i < scrambled.size() / 3 + 4000; ++i) scrambled[i] = char(i * 7);
    const struct {
        const char* what;
        std::string contents;
    } cases[] = {
        {"truncated", photo.substr(0, photo.size() / 2)},
        {"header alone", photo.substr(0, 700)},
        {"scrambled in the middle", scrambled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("images/broken.jpg", c.contents);
        testing::internal::CaptureStdout();
        GLuint whole = decodeTextureFile("images/broken.jpg", nullptr, kDocumentTextureSideLimit);
        const std::string wholeReport = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        GLuint document = acquire("images/broken.jpg");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), wholeReport);
        EXPECT_EQ(document == kTextureLoadFailed, whole == kTextureLoadFailed);
        if (whole != kTextureLoadFailed) glDeleteTextures(1, &whole);
        if (document != kTextureLoadFailed) releaseSharedTexture(document);
        cache.clear();
    }
    // The truncated photo is one the whole decode refuses.
    folder.write("images/broken.jpg", photo.substr(0, photo.size() / 2));
    testing::internal::CaptureStdout();
    EXPECT_EQ(acquire("images/broken.jpg"), kTextureLoadFailed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              failureReport("images/broken.jpg", "--JPEG library error!\n--File could not be read!\n"));
}
