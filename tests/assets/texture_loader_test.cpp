/*
 * Loads image files into OpenGL textures and checks what comes back: the texture's format,
 * parameters, levels and texels, the binding and texture names left behind, and the report printed
 * on failure. The helpers write images with DevIL or libjpeg, or copy ready-made ones, into the
 * fixture's temporary working directory, which is why the paths here can be relative. Results are
 * read back through OpenGL or by capturing stdout, so a capture has to be closed before the next
 * one opens. The last test decodes on a second thread as well, and compares both threads' results
 * with decodes made beforehand on one thread.
 */
#include "assets/texture_loader.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/image_decode.h"
#include "assets/texture_cache.h"
#include "flat_images.h"
#include "gl_test.h"
#include "peak_watch.h"
#include "run_folder.h"

namespace {

// Channels are ints rather than bytes so that the difference of two can go negative before its
// absolute value is compared with a tolerance.
struct Rgba {
    int r, g, b, a;
};

// Writes a small image with DevIL; a palette makes it a colour-index image.
void writeImage(const std::string& path, int side, ILubyte bytesPerPixel, ILenum format, ILenum fileType,
                const std::vector<ILubyte>& pixels, const std::vector<ILubyte>& palette = {}) {
    // A bare name such as grey.jpg has an empty parent path, and then there is no directory to
    // create.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    // DevIL copies the pixels, which must number side * side * bytesPerPixel bytes. Its parameter
    // is not const, hence the cast.
    ilTexImage(side, side, 1, bytesPerPixel, format, IL_UNSIGNED_BYTE, const_cast<ILubyte*>(pixels.data()));
    // The size is in bytes, three to a colour: a palette of two colours is 6 bytes. It has to be
    // registered before the save, which writes it out with the indices.
    if (!palette.empty())
        ilRegisterPal(const_cast<ILubyte*>(palette.data()), static_cast<ILuint>(palette.size()), IL_PAL_RGB24);
    // DevIL refuses by default to save over an existing file.
    ilEnable(IL_FILE_OVERWRITE);
    // A fatal assertion returns from this helper alone, not from the test that called it, so a
    // test goes on after a failed save.
    ASSERT_TRUE(ilSave(fileType, const_cast<char*>(path.c_str()))) << path;
    ilDeleteImages(1, &image);
}

// The texel's length sets the bytes per pixel: {90, 150, 210} repeated 1024 times is 3072 bytes, a
// 32x32 RGB image.
std::vector<ILubyte> repeated(std::vector<ILubyte> texel, int count) {
    std::vector<ILubyte> pixels;
    for (int i = 0; i < count; ++i) pixels.insert(pixels.end(), texel.begin(), texel.end());
    return pixels;
}

// A 4x4 RGB PNG of one colour.
void writeUniform(const std::string& path, Rgba colour) {
    // The cast is needed because an int inside a braced list of bytes would be a narrowing
    // conversion. The colour's alpha is not written.
    auto c = [](int v) { return static_cast<ILubyte>(v); };
    writeImage(path, 4, 3, IL_RGB, IL_PNG, repeated({c(colour.r), c(colour.g), c(colour.b)}, 16));
}

// Read in binary, so that a JPEG can be cut at a byte position and written out again unchanged.
std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

GLint boundTexture() {
    GLint name;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

// Asks about the texture bound at the moment, so the caller binds the one it means first.
GLint levelParameter(GLenum parameter, GLint level = 0) {
    GLint value;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
    return value;
}

// Every texel of level 0, as RGBA: an RGB texture reads back with alpha 255.
std::vector<Rgba> texels(GLuint texture) {
    // Replaces the caller's binding and leaves texture 0 bound at the end; a test that checks the
    // binding has to do so before calling this.
    glBindTexture(GL_TEXTURE_2D, texture);
    int count = levelParameter(GL_TEXTURE_WIDTH) * levelParameter(GL_TEXTURE_HEIGHT);
    std::vector<GLubyte> data(static_cast<size_t>(count) * 4);
    // Rows are packed without padding, so texel i starts at byte 4 * i, as the loop below expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<Rgba> result;
    for (int i = 0; i < count; ++i) result.push_back({data[i * 4], data[i * 4 + 1], data[i * 4 + 2], data[i * 4 + 3]});
    return result;
}

// The tolerance is for the colour channels, which JPEG coding may shift a little; alpha must match
// exactly. With a tolerance of 2, a grey of 77 accepts 75 to 79.
int countTexels(const std::vector<Rgba>& all, Rgba colour, int tolerance) {
    int count = 0;
    for (const Rgba& t : all)
        if (std::abs(t.r - colour.r) <= tolerance && std::abs(t.g - colour.g) <= tolerance &&
            std::abs(t.b - colour.b) <= tolerance && t.a == colour.a)
            ++count;
    return count;
}

// What the next glGenTextures would hand out, asked without using a name up:
// whether freed names come back is the driver's business, so the step between
// two probes is measured too.
struct NameProbe {
    // Holds the second of two probed names and the distance between the two. A driver that reuses
    // freed names gives a step of 0; one that counts on gives, say, 5 and then 6, a step of 1, and
    // 7 is expected next.
    GLuint first = 0;
    GLuint step = 0;

    // Each name is deleted before the next is asked for, so the second one shows whether the
    // driver hands a freed name out again.
    void measure() {
        GLuint a, b;
        glGenTextures(1, &a);
        glDeleteTextures(1, &a);
        glGenTextures(1, &b);
        glDeleteTextures(1, &b);
        first = b;
        step = b - a;
    }
    // Holds as long as nothing takes a texture name between measure() and next(). A load that
    // keeps a name, or uses one up on a driver that counts on, makes the two differ.
    GLuint expectedNext() const { return first + step; }
    static GLuint next() {
        GLuint name;
        glGenTextures(1, &name);
        glDeleteTextures(1, &name);
        return name;
    }
};

// A quad over the middle of the window with the texture, untinted and unlit.
Pixel drawTexturedQuad(GLuint texture) {
    GlTest::clearTo(0, 0, 0);
    // With the identity as projection, corners at 0.5 cover the middle half of the window in each
    // direction, provided the modelview matrix is the identity too: it is selected below but not
    // reset.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // Texels are multiplied by the current colour under GL_MODULATE, so white without lighting
    // lets them through unchanged.
    glDisable(GL_LIGHTING);
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-0.5f, -0.5f);
    glTexCoord2f(1, 0);
    glVertex2f(0.5f, -0.5f);
    glTexCoord2f(1, 1);
    glVertex2f(0.5f, 0.5f);
    glTexCoord2f(0, 1);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    // Lighting is left on, whatever it was on entry; the projection matrix is restored from the
    // stack.
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // The centre pixel lies inside the quad, so for a one-colour texture it shows that colour
    // whatever the filtering or mipmap level.
    return GlTest::readPixel(GlTest::windowWidth() / 2, GlTest::windowHeight() / 2);
}

// A socket's name in the file system, left behind once the socket is closed.
void bindSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // std::string::copy writes no terminating null. The address was zeroed and the last byte is
    // left out of the copy, so a path cut to fit still ends in one.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    close(fd);
}

// The lengths add up from the parts: 2 + 93 + 4 = 99, 2 + 144 + 4 = 150, and 2 + 120 + 1 + 133 + 4
// = 260. The directory is defined first because the paths after it are built from it during static
// initialisation.
const std::string kLongDirectory = "p/";
const std::string kPath99 = kLongDirectory + std::string(93, 'a') + ".png";
const std::string kPath150 = kLongDirectory + std::string(144, 'b') + ".png";
// A user's file deep in a folder tree: names of at most 255 bytes each.
const std::string kPath260 = kLongDirectory + std::string(120, 'c') + "/" + std::string(133, 'd') + ".png";

// GoogleTest makes a new fixture for each test, so files written by one test are not there for the
// next.
struct TextureLoaderTest : GlTest {
    RunFolder folder;

    // writeImage and some tests call DevIL directly, so the library is initialised before the
    // first test runs.
    static void SetUpTestSuite() { ilInit(); }
};

// Deleting one of two textures loaded from the same file must leave the other valid and still
// drawing its colour.
TEST_F(TextureLoaderTest, LoadsOfOneFileAreIndependentTextures) {
    const Rgba colour = {200, 40, 10, 255};
    writeUniform("image.png", colour);
    GLuint first = loadTextureFile("image.png");
    GLuint second = loadTextureFile("image.png");
    ASSERT_NE(first, kTextureLoadFailed);
    ASSERT_NE(second, kTextureLoadFailed);
    EXPECT_NE(first, second);
    EXPECT_TRUE(pixelNear(drawTexturedQuad(first), colour.r, colour.g, colour.b));

    glDeleteTextures(1, &first);
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_TRUE(glIsTexture(second));
    EXPECT_TRUE(pixelNear(drawTexturedQuad(second), colour.r, colour.g, colour.b));
    // The deleted name now stands for an empty texture: the quad shows its colour.
    EXPECT_TRUE(pixelNear(drawTexturedQuad(first), 255, 255, 255));
    glDeleteTextures(1, &second);
}

TEST_F(TextureLoaderTest, EveryTextureIsMipmappedRgbAndLeavesTextureZeroBound) {
    struct ImageCase {
        const char* what;
        std::string path;
        // The count has to divide 16, the texels of each test image: two colours are expected on 8
        // texels each.
        std::vector<Rgba> colours;  // sharing the texels equally
    };
    std::vector<ILubyte> indices;
    // Alternating 0 and 1 gives each palette entry half of the 16 texels.
    for (int i = 0; i < 16; ++i) indices.push_back(static_cast<ILubyte>(i % 2));
    writeImage("grey.jpg", 4, 1, IL_LUMINANCE, IL_JPG, repeated({77}, 16));
    writeImage("paletted.png", 4, 1, IL_COLOUR_INDEX, IL_PNG, indices, {200, 40, 10, 20, 220, 90});
    writeImage("alpha.png", 4, 4, IL_RGBA, IL_PNG, repeated({30, 60, 250, 0}, 16));
    writeUniform(kPath99, {10, 250, 130, 255});
    // The tests depend on the exact length, so a change to the name's parts that alters it stops
    // here.
    ASSERT_EQ(kPath99.size(), 99u);
    writeUniform(kPath150, {1, 2, 3, 255});
    writeUniform(kPath260, {240, 120, 60, 255});
    ASSERT_EQ(kPath260.size(), 260u);
    // The working directory is put in front, which takes the path past 260 characters.
    const std::string absolute260 = std::filesystem::absolute(kPath260).string();

    // The transparent image tells blending from dropping alpha: its stored colour is 30, 60, 250,
    // but with alpha 0 over white it must read back as 255, 255, 255.
    const ImageCase cases[] = {
        {"grey-scale JPEG", "grey.jpg", {{77, 77, 77, 255}}},
        {"paletted PNG", "paletted.png", {{200, 40, 10, 255}, {20, 220, 90, 255}}},
        {"PNG with alpha, transparent over white", "alpha.png", {{255, 255, 255, 255}}},
        {"path of 99 characters", kPath99, {{10, 250, 130, 255}}},
        {"path of 150 characters", kPath150, {{1, 2, 3, 255}}},
        {"path of 260 characters", kPath260, {{240, 120, 60, 255}}},
        {"absolute path beyond 260 characters", absolute260, {{240, 120, 60, 255}}},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Another texture is bound beforehand, so that finding 0 bound after the load means the
        // load did it.
        GLuint unrelated;
        glGenTextures(1, &unrelated);
        glBindTexture(GL_TEXTURE_2D, unrelated);

        testing::internal::CaptureStdout();
        GLuint texture = loadTextureFile(c.path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_NE(texture, kTextureLoadFailed);
        EXPECT_EQ(boundTexture(), 0);
        EXPECT_TRUE(glIsTexture(texture));

        glBindTexture(GL_TEXTURE_2D, texture);
        // Together these sizes tell an RGB texture from the other base formats: colour bits
        // present, and none for alpha, luminance or intensity. The grey, paletted and alpha images
        // have to meet this as well.
        EXPECT_GT(levelParameter(GL_TEXTURE_RED_SIZE), 0);
        EXPECT_GT(levelParameter(GL_TEXTURE_GREEN_SIZE), 0);
        EXPECT_GT(levelParameter(GL_TEXTURE_BLUE_SIZE), 0);
        EXPECT_EQ(levelParameter(GL_TEXTURE_ALPHA_SIZE), 0);
        EXPECT_EQ(levelParameter(GL_TEXTURE_LUMINANCE_SIZE), 0);
        EXPECT_EQ(levelParameter(GL_TEXTURE_INTENSITY_SIZE), 0);
        GLint value;
        const std::array<std::pair<GLenum, GLint>, 4> parameters = {{{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                                                     {GL_TEXTURE_WRAP_T, GL_REPEAT},
                                                                     {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST},
                                                                     {GL_TEXTURE_MAG_FILTER, GL_LINEAR}}};
        for (const auto& [parameter, expected] : parameters) {
            glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
            EXPECT_EQ(value, expected) << std::hex << parameter;
        }
        EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH, 2), 1);  // the whole mipmap chain, down to 1x1
        glBindTexture(GL_TEXTURE_2D, 0);
        // The environment mode belongs to the texture unit, not to the texture, so it is read with
        // no texture bound.
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
        EXPECT_EQ(value, GL_MODULATE);

        std::vector<Rgba> all = texels(texture);
        // The shares below are worked out from this count, and a texture rescaled from 4x4 would
        // show here.
        ASSERT_EQ(all.size(), 16u);
        int share = static_cast<int>(all.size() / c.colours.size());
        for (const Rgba& colour : c.colours) EXPECT_EQ(countTexels(all, colour, 2), share);

        glDeleteTextures(1, &texture);
        glDeleteTextures(1, &unrelated);
    }
}

TEST_F(TextureLoaderTest, BadInputIsReportedAndCreatesNothing) {
    struct BadCase {
        const char* what;
        std::string path;
        std::string passedPath;  // the second report line
        std::string errorLines;
    };
    // Large enough that half the file is still recognised as a JPEG whose data then breaks off, as
    // the truncated case needs.
    writeImage("valid.jpg", 32, 3, IL_RGB, IL_JPG, repeated({90, 150, 210}, 32 * 32));
    std::string jpeg = fileContents("valid.jpg");
    folder.write("images/empty.jpg", "");
    folder.write("images/text.jpg", "This is a note, not a picture.\n");
    folder.write("images/truncated.jpg", jpeg.substr(0, jpeg.size() / 2));
    folder.makeDirectory("images/folder.jpg");
    // A FIFO without a writer blocks an ordinary open for good.
    ASSERT_EQ(mkfifo("images/fifo.jpg", 0600), 0);
    bindSocket("images/socket.jpg");
    // The link leads to a character device, so the type that counts is the target's, not that of
    // the link itself.
    std::filesystem::create_symlink("/dev/null", "images/device.jpg");
    // 2 + 144 + 4 characters: the report must repeat a long path in full.
    const std::string missing150 = kLongDirectory + std::string(144, 'e') + ".png";

    // The truncated file gives two error lines, the text file just the first of them.
    const std::string jpegFailure = "--JPEG library error!\n--File could not be read!\n";
    const BadCase cases[] = {
        {"missing file", "images/missing.jpg", "images/missing.jpg", "--Could not open file!\n"},
        {"empty file", "images/empty.jpg", "images/empty.jpg", "--File is empty!\n"},
        {"text named .jpg", "images/text.jpg", "images/text.jpg", "--JPEG library error!\n"},
        {"truncated JPEG", "images/truncated.jpg", "images/truncated.jpg", jpegFailure},
        {"directory", "images/folder.jpg", "images/folder.jpg", "--Could not open file!\n"},
        {"FIFO", "images/fifo.jpg", "images/fifo.jpg", "--Could not open file!\n"},
        {"socket", "images/socket.jpg", "images/socket.jpg", "--Could not open file!\n"},
        {"device", "images/device.jpg", "images/device.jpg", "--Could not open file!\n"},
        {"missing file of 150 characters", missing150, missing150, "--Could not open file!\n"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Unlike a successful load, which leaves texture 0 bound, a failed one must leave the
        // caller's texture bound; this one stands for it.
        GLuint current;
        glGenTextures(1, &current);
        glBindTexture(GL_TEXTURE_2D, current);
        // Measured after the name above was taken, since taking it would shift the expected next
        // name.
        NameProbe probe;
        probe.measure();

        testing::internal::CaptureStdout();
        GLuint texture = loadTextureFile(c.path.c_str());
        std::string report = testing::internal::GetCapturedStdout();

        EXPECT_EQ(texture, kTextureLoadFailed);
        EXPECT_EQ(report, "LoadTexture: Error Loading file \"" + c.path + "\"!\n" + c.passedPath + "\n" + c.errorLines);
        EXPECT_EQ(boundTexture(), static_cast<GLint>(current));
        // Checked before the texture below is deleted: that frees another name, which a reusing
        // driver could hand out instead.
        EXPECT_EQ(NameProbe::next(), probe.expectedNext());
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &current);
    }
}

// One-colour images of a few MB whose pixels would take hundreds of MB or more: a JPEG that
// GLU's 32-bit size arithmetic cannot take (it crashed inside GLU), one that held 1.8 GB as a
// texture, a progressive one, which the JPEG library takes in whole before DevIL is asked, and
// a PNG, whose size only DevIL's request for memory tells.
TEST_F(TextureLoaderTest, ImagesTooLargeToDecodeAreRefusedBeforeTheirPixelsAreHeld) {
    // At three bytes a pixel these would take 2.7 GB, about 805 MB, 432 MB and 300 MB. The first
    // is beyond the largest signed 32-bit number, 2,147,483,647.
    const std::string bombs[] = {files::flatJpeg(30000, 30000), files::flatJpeg(16384, 16384),
                                 files::flatJpeg(12000, 12000, files::JpegCoding::Progressive),
                                 files::flatPng(10000, 10000)};
    folder.makeDirectory("images");
    for (const std::string& bomb : bombs) {
        SCOPED_TRACE(bomb);
        // Named as it is: DevIL picks the decoder by the extension.
        const std::string path = "images/big" + std::filesystem::path(bomb).extension().string();
        // Images with the same extension share one target name, so a later copy has to replace the
        // earlier.
        std::filesystem::copy_file(bomb, path, std::filesystem::copy_options::overwrite_existing);
        NameProbe probe;
        probe.measure();
        // Created after the copy, so that the work of copying the file is not counted against the
        // load.
        PeakWatch peak;

        testing::internal::CaptureStdout();
        GLuint texture = loadTextureFile(path.c_str());
        std::string report = testing::internal::GetCapturedStdout();

        EXPECT_EQ(texture, kTextureLoadFailed);
        // All four are reported in the same words, though they are refused at different points of
        // decoding.
        EXPECT_EQ(report, "LoadTexture: Error Loading file \"" + path + "\"!\n" + path + "\n--Uncategorized error\n");
        // The bound leaves room for the compressed file, yet is far below the 300 MB of the
        // smallest image decoded.
        EXPECT_LT(peak.growthMb(), 64) << "MB held by a refused load";
        EXPECT_EQ(NameProbe::next(), probe.expectedNext());
    }
}

// A photo wider than the texture limit: its chain is built from a copy scaled down to the
// limit, not from the photo, and the page still shows it. GLU alone took it to 4096 x 4096.
TEST_F(TextureLoaderTest, APhotoLargerThanTheTextureLimitIsScaledDownAndShows) {
    std::filesystem::copy_file(files::flatJpeg(4200, 3100), "photo.jpg");
    GLuint texture = loadTextureFile("photo.jpg");
    ASSERT_NE(texture, kTextureLoadFailed);

    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glBindTexture(GL_TEXTURE_2D, 0);
    // To its proportions 4096 x 3023, and so straight to the nearest powers of two.
    EXPECT_EQ(width, kTextureSideLimit);
    // 3100 * 4096 / 4200 is about 3023, which is 975 above 2048 but 1073 below 4096, so the height
    // goes down to 2048, half the limit.
    EXPECT_EQ(height, kTextureSideLimit / 2);
    EXPECT_TRUE(pixelNear(drawTexturedQuad(texture), 40, 120, 200));
    glDeleteTextures(1, &texture);
}

// Bytes that differ across a row and down a column, so that every level of a chain differs.
int wave(int x, int y, int c) { return (x * (5 + c) + y * (3 + 2 * c) + (x * y) % 31) % 256; }

// Row by row from y = 0, three bytes to a pixel. For x = 1, y = 2 the first two channels are 5 + 6
// + 2 = 13 and 6 + 10 + 2 = 18.
std::vector<ILubyte> wavyPixels(int side) {
    std::vector<ILubyte> pixels;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c) pixels.push_back(static_cast<ILubyte>(wave(x, y, c)));
    return pixels;
}

// JPEG coding is lossy, so the decoded bytes are not exactly wave()'s; tests compare one decode
// with another, not with the formula.
void writeWavyJpeg(const std::string& path, int width, int height) {
    ASSERT_TRUE(files::writeJpegRows(path, width, height, JCS_RGB, 90, files::JpegCoding::Baseline,
                                     [&](int y, JSAMPLE* row) {
                                         for (int x = 0; x < width; ++x)
                                             for (int c = 0; c < 3; ++c) row[x * 3 + c] = JSAMPLE(wave(x, y, c));
                                     }));
}

// Compares sizes and texels exactly and names the first level that differs. Two chains without
// levels count as the same, which lets failed decodes be compared too.
testing::AssertionResult sameLevels(const MipmapChain& got, const MipmapChain& want) {
    // Checked first, so that the loop can index both chains by the expected one's levels.
    if (got.levels.size() != want.levels.size())
        return testing::AssertionFailure() << got.levels.size() << " levels, not " << want.levels.size();
    for (std::size_t i = 0; i < want.levels.size(); ++i) {
        const MipmapLevel &g = got.levels[i], &w = want.levels[i];
        if (g.width != w.width || g.height != w.height || g.texels != w.texels)
            return testing::AssertionFailure() << "level " << i << " differs: " << g.width << "x" << g.height;
    }
    return testing::AssertionSuccess();
}

// The start-up world's images are squares whose sides are powers of two: their chains are
// GLU's, texel for texel, so the world looks as it did when GLU built them.
TEST_F(TextureLoaderTest, TheStartUpWorldsImagesGetGlusChainsAtEveryLevel) {
    // Counts the images compared: with an empty folder the loop would check nothing and the test
    // would pass.
    int images = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ORRELAN_WORLD_DATA "/images")) {
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        ILuint image;
        ilGenImages(1, &image);
        ilBindImage(image);
        // The conversion is tried only once the load has succeeded. It gives the three bytes a
        // pixel that the GLU call below is told to expect.
        ASSERT_TRUE(ilLoadImage(path.c_str()) && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE));
        GLuint glu;
        glGenTextures(1, &glu);
        glBindTexture(GL_TEXTURE_2D, glu);
        // The rows handed over are packed. Under OpenGL's default alignment of 4, bytes would be
        // skipped wherever width * 3 is not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT), GL_RGB,
                          GL_UNSIGNED_BYTE, ilGetData());
        // GLU has passed the levels to OpenGL by now, so the source pixels are no longer needed.
        ilDeleteImages(1, &image);
        GLuint loaded = loadTextureFile(path.c_str());
        ASSERT_NE(loaded, kTextureLoadFailed);
        // Both textures are read back the same way, so whatever precision the driver stores
        // affects them alike.
        EXPECT_TRUE(sameLevels(MipmapChain::readFrom(loaded, 3, GL_RGB), MipmapChain::readFrom(glu, 3, GL_RGB)));
        glDeleteTextures(1, &loaded);
        glDeleteTextures(1, &glu);
        ++images;
    }
    EXPECT_EQ(images, 8) << "six sky faces, the ground and the document page";
}

struct LoadCase {
    std::string path;
    JpegDecoding decoding;
    // Counts the first attempt too: 20 means one decode whose result is kept and 19 repeats that
    // must fail.
    int timesARound = 1;  // failures are quick: many of them keep both threads reporting at once
};

// A worker thread decodes chains while the GL thread loads other files, good and bad ones,
// round after round: the worker's chains are those decoded on the GL thread alone, the GL
// thread's textures hold the chains it decodes, and every failure report comes out whole.
TEST_F(TextureLoaderTest, ChainsDecodedOnAWorkerThreadAreTheOnesDecodedAloneAndReportsStayWhole) {
    // The threads load from separate folders, so each failing file has a report text of its own.
    folder.makeDirectory("worker");
    folder.makeDirectory("main");
    // A half leaves 600 x 400, whose longer side still covers 512; a quarter would leave 300.
    writeWavyJpeg("worker/wide.jpg", 1200, 800);  // at 512: decoded at a half by the JPEG library
    writeImage("worker/odd.png", 48, 3, IL_RGB, IL_PNG, wavyPixels(48));
    folder.write("worker/text.jpg", "This is a note, not a picture.\n");
    writeWavyJpeg("main/tall.jpg", 300, 700);
    writeImage("main/square.png", 64, 3, IL_RGB, IL_PNG, wavyPixels(64));
    folder.write("main/empty.jpg", "");
    const std::vector<LoadCase> workerCases = {{"worker/wide.jpg", JpegDecoding::Reduced},
                                               {"worker/odd.png", JpegDecoding::Whole},
                                               {"worker/text.jpg", JpegDecoding::Reduced, 20},
                                               {"worker/missing.png", JpegDecoding::Whole, 20}};
    const std::vector<LoadCase> mainCases = {{"main/tall.jpg", JpegDecoding::Whole},
                                             {"main/square.png", JpegDecoding::Reduced},
                                             {"main/empty.jpg", JpegDecoding::Whole, 20},
                                             {"main/missing.jpg", JpegDecoding::Reduced, 20}};
    const int sideLimit = 512, rounds = 6;

    // Maps each report's text to how often it must still turn up in the output of the two threads.
    std::map<std::string, int> reportsDue;
    // Decodes each case once on this thread for comparison and books the reports to come: 6 rounds
    // of 20 attempts make 120 for each failing file. A report must be printed exactly when the
    // decode fails.
    auto decodedAlone = [&](const std::vector<LoadCase>& cases) {
        std::vector<DecodedTexture> decoded;
        for (const LoadCase& c : cases) {
            testing::internal::CaptureStdout();
            decoded.push_back(decodeTextureChain(c.path.c_str(), sideLimit, c.decoding));
            const std::string report = testing::internal::GetCapturedStdout();
            EXPECT_EQ(report.empty(), decoded.back().decoded) << c.path;
            if (!report.empty()) reportsDue[report] += rounds * c.timesARound;
        }
        return decoded;
    };
    // Finished before the worker starts, because a stdout capture is shared by the whole process
    // and cannot be opened twice at once.
    const std::vector<DecodedTexture> workerAlone = decodedAlone(workerCases), mainAlone = decodedAlone(mainCases);
    ASSERT_EQ(reportsDue.size(), 4u);
    EXPECT_EQ(reportsDue.count("LoadTexture: Error Loading file \"worker/missing.png\"!\nworker/missing.png\n"
                               "--Could not open file!\n"),
              1u)
        << "in the loader's words";
    // Level 0 is held to the side limit, while the image's own width is kept beside it.
    EXPECT_EQ(workerAlone[0].chain.levels[0].width, 512);
    EXPECT_EQ(workerAlone[0].image.width, 1200);

    // Each vector is filled by one thread alone, and the worker's is read after the join, so
    // neither needs a lock.
    std::vector<DecodedTexture> onWorker;
    std::vector<GLuint> onMain;
    // One capture spans both threads, so their reports land in a single text where a torn one
    // would show.
    testing::internal::CaptureStdout();
    // The worker produces chains in memory. An OpenGL context is current on one thread at a time,
    // so textures are made on this one.
    std::thread worker([&] {
        for (int round = 0; round < rounds; ++round)
            for (const LoadCase& c : workerCases) {
                onWorker.push_back(decodeTextureChain(c.path.c_str(), sideLimit, c.decoding));
                for (int again = 1; again < c.timesARound; ++again)
                    EXPECT_FALSE(decodeTextureChain(c.path.c_str(), sideLimit, c.decoding).decoded);
            }
    });
    for (int round = 0; round < rounds; ++round)
        for (const LoadCase& c : mainCases) {
            onMain.push_back(decodeTextureFile(c.path.c_str(), nullptr, sideLimit, c.decoding));
            for (int again = 1; again < c.timesARound; ++again)
                EXPECT_EQ(decodeTextureFile(c.path.c_str(), nullptr, sideLimit, c.decoding), kTextureLoadFailed);
        }
    // Has to come before the capture is closed and onWorker is read; until then the worker may
    // still be adding to both.
    worker.join();
    std::string output = testing::internal::GetCapturedStdout();

    ASSERT_EQ(onWorker.size(), workerCases.size() * rounds);
    for (std::size_t i = 0; i < onWorker.size(); ++i) {
        // Results were added case by case within each round, so the remainder gives the case and
        // the quotient the round: with 4 cases, index 9 is case 1 of round 2.
        const DecodedTexture& alone = workerAlone[i % workerCases.size()];
        SCOPED_TRACE(workerCases[i % workerCases.size()].path + ", round " + std::to_string(i / workerCases.size()));
        EXPECT_EQ(onWorker[i].decoded, alone.decoded);
        EXPECT_EQ(onWorker[i].image.width, alone.image.width);
        EXPECT_EQ(onWorker[i].image.height, alone.image.height);
        EXPECT_TRUE(sameLevels(onWorker[i].chain, alone.chain));
    }
    for (std::size_t i = 0; i < onMain.size(); ++i) {
        const DecodedTexture& alone = mainAlone[i % mainCases.size()];
        SCOPED_TRACE(mainCases[i % mainCases.size()].path + ", round " + std::to_string(i / mainCases.size()));
        // A failed load has no texture to read back or delete.
        if (!alone.decoded) {
            EXPECT_EQ(onMain[i], kTextureLoadFailed);
            continue;
        }
        ASSERT_NE(onMain[i], kTextureLoadFailed);
        EXPECT_TRUE(sameLevels(MipmapChain::readFrom(onMain[i], 3, GL_RGB), alone.chain));
        glDeleteTextures(1, &onMain[i]);
    }
    // The output is the reports due, each whole, in whatever order the threads made them.
    while (!output.empty()) {
        // Looks for a report still due that the output starts with; rfind from position 0 matches
        // at the very beginning or not at all.
        auto whole = reportsDue.begin();
        while (whole != reportsDue.end() && (whole->second == 0 || output.rfind(whole->first, 0) != 0)) ++whole;
        // Text from two reports mixed together matches none of them. Stopping here also keeps the
        // end iterator from being used below.
        ASSERT_NE(whole, reportsDue.end()) << "not a whole report:\n" << output.substr(0, 400);
        --whole->second;
        // Empty reports were never booked, so each pass shortens the output and the loop ends.
        output.erase(0, whole->first.size());
    }
    // A count left above 0 is a report that was lost.
    for (const auto& [report, due] : reportsDue) EXPECT_EQ(due, 0) << report;
}

}  // namespace
