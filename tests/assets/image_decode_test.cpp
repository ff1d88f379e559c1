/*
 * Checks the way from image file to texture at three points: the box scaling of RGB pixels, the
 * byte count taken from a file's header before decoding, and the whole load with its printed
 * report. The scaling and counting tests call their functions directly on bytes in memory or in a
 * temporary file. The loading tests write generated images into a run folder, load them by name
 * under a GL fixture and compare both the returned texture and the captured stdout. The tables
 * lean on each other: the counts show which sizes stay within the decode limit, the refusals what
 * happens beyond it, and the small images that ordinary files still pass.
 */
#include "assets/image_decode.h"

#include <IL/il.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "assets/image_header.h"
#include "assets/texture_loader.h"
#include "gl_test.h"
#include "hostile_images.h"
#include "peak_watch.h"
#include "run_folder.h"

namespace {

// Writes each level three times, as R, G and B, so a table can list one number per pixel while
// boxScaleRgb still gets packed RGB. Levels must lie in 0 to 255, since the cast would wrap
// others.
std::vector<unsigned char> greys(const std::vector<int>& values) {
    std::vector<unsigned char> pixels;
    for (int v : values) pixels.insert(pixels.end(), 3, static_cast<unsigned char>(v));
    return pixels;
}

}  // namespace

// Each new pixel is the mean of the source area it covers, whole pixels or parts of them.
TEST(BoxScale, EveryNewPixelIsTheMeanOfTheAreaItCovers) {
    // Both lists are row by row, with width * height and newWidth * newHeight entries; a short
    // source would let the scaler read past its end.
    struct ScaleCase {
        const char* what;
        int width, height;
        std::vector<int> source;  // grey levels, row by row
        int newWidth, newHeight;
        std::vector<int> expected;
    };
    // For 3 pixels scaled to 2, each new one covers one and a half old ones: (0 + 90 / 2) / 1.5 =
    // 30 and (90 / 2 + 180) / 1.5 = 150. Halving 4 x 2 averages blocks of four: (0 + 100 + 100 +
    // 0) / 4 = 50 and (200 + 40 + 60 + 100) / 4 = 100.
    const ScaleCase cases[] = {
        {"halved", 4, 2, {0, 100, 200, 40, 100, 0, 60, 100}, 2, 1, {50, 100}},
        {"a third and a half", 3, 1, {0, 90, 180}, 2, 1, {30, 150}},
        {"to one pixel", 5, 1, {10, 20, 30, 40, 50}, 1, 1, {30}},
        {"unchanged", 2, 2, {1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},
        {"rows only", 1, 4, {0, 0, 255, 255}, 1, 2, {0, 255}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> scaled =
            boxScaleRgb(greys(c.source).data(), c.width, c.height, c.newWidth, c.newHeight);
        EXPECT_EQ(scaled, greys(c.expected));
    }
}

// Going from 7 x 5 to 3 x 2 gives steps of 7/3 and 5/2, so pixels are shared between neighbours by
// fractions. Weights that do not sum to the whole area, or a result rounded down, would shift a
// channel by one; three different channel values also reveal swapped channels.
TEST(BoxScale, AFlatColourStaysExactlyThatColour) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 7 * 5; ++i) pixels.insert(pixels.end(), {40, 120, 200});
    std::vector<unsigned char> scaled = boxScaleRgb(pixels.data(), 7, 5, 3, 2);
    // Must stop the test on a mismatch: the loop below builds iterators three bytes ahead and
    // needs a whole number of pixels.
    ASSERT_EQ(scaled.size(), 3u * 2 * 3);
    for (size_t i = 0; i < scaled.size(); i += 3)
        EXPECT_EQ(std::vector<int>(scaled.begin() + i, scaled.begin() + i + 3), (std::vector<int>{40, 120, 200}))
            << "pixel " << i / 3;
}

namespace {

// GoogleTest builds the fixture anew for each test, so each has its own folder, while ilInit runs
// once for the suite, before any load.
struct HostileHeaderTest : GlTest {
    RunFolder folder;

    static void SetUpTestSuite() { ilInit(); }
};

// Compared as exact text, newline included, as the last line of a refusal's report.
const std::string kTooLarge = "--Uncategorized error\n";

}  // namespace

// Headers of every format read before decoding whose sides claim what the file does not hold.
// Pixel bytes that pass 2^32 wrap, in DevIL's 32-bit arithmetic, to a small buffer that the
// decoder, or the scaling after it, wrote or read past (23 bytes for 34179 x 41887 RGB, 128 KiB
// for 32768 x 32769 RGBA); each is refused from its header in the words of an image too large.
// Zero sides and cut headers are refused by their own decoders (netpbm's for PNM) or DevIL.
TEST_F(HostileHeaderTest, ImagesClaimingSizesTheyCannotHaveAreRefusedAndHoldNothing) {
    struct HostileCase {
        const char* what;
        std::string name;
        std::string bytes;
        std::string errorLines;  // all of them for a refusal, DevIL's first otherwise
        bool refused;            // from the header, before DevIL
    };
    // Small well-formed images to cut from. By the formats' layouts, 20 bytes of a PNG end just
    // after the width, 13 of a TGA halfway through the width, and 24 of a BMP halfway through the
    // height.
    const std::string png = files::pngClaiming(4, 4, 8, 2, 4), tga = files::tgaClaiming(4, 4, 24, 48),
                      bmp = files::bmpClaiming(4, 4, 24, 48), tiff = files::tiffClaiming(4, 4);
    // The sizes are picked to land just past 2^32: 21055 x 16999 x 12 bytes is 4294967340, which
    // leaves 44. The two-page TIFF tests the sum instead: one page is 196,000,000 bytes, below the
    // largest image the count test takes, and only both together, 392,000,000, go over the limit.
    const HostileCase cases[] = {
        {"PNG, RGB wrapping to 23 bytes", "wrap-rgb.png", files::pngClaiming(34179, 41887, 8, 2, 2), kTooLarge, true},
        {"PNG, RGBA wrapping to 128 KiB", "wrap-rgba.png", files::pngClaiming(32768, 32769, 8, 6, 2), kTooLarge, true},
        {"PNG, 16-bit RGBA wrapping to 256 KiB", "wrap-rgba16.png", files::pngClaiming(32768, 16385, 16, 6, 2),
         kTooLarge, true},
        {"PNG, grey beyond the limit", "giant.png", files::pngClaiming(65535, 65535, 8, 0, 2), kTooLarge, true},
        {"PNG, zero width", "zero.png", files::pngClaiming(0, 4, 8, 2, 1), "--File is damaged!\n", true},
        {"PNG, header cut short", "cut.png", png.substr(0, 20), "--File is damaged!\n", true},
        {"TGA, RGB wrapping to 23 bytes", "wrap-rgb.tga", files::tgaClaiming(34179, 41887, 24, 4096), kTooLarge, true},
        {"TGA, RGBA wrapping to 128 KiB", "wrap-rgba.tga", files::tgaClaiming(32768, 32769, 32, 4096), kTooLarge, true},
        {"TGA, zero width", "zero.tga", files::tgaClaiming(0, 4, 24, 48), "--Invalid file header!\n", false},
        {"TGA, header cut short", "cut.tga", tga.substr(0, 13), "--Invalid file header!\n", false},
        {"BMP, RGB wrapping to 23 bytes", "wrap-rgb.bmp", files::bmpClaiming(34179, 41887, 24, 4096), kTooLarge, true},
        {"BMP, top-down RGBA wrapping to 128 KiB", "wrap-rgba.bmp", files::bmpClaiming(32768, -32769, 32, 4096),
         kTooLarge, true},
        {"BMP, zero height", "zero.bmp", files::bmpClaiming(4, 0, 24, 48), "--Invalid file header!\n", false},
        {"BMP, header cut short", "cut.bmp", bmp.substr(0, 24), "--Invalid file header!\n", false},
        {"PPM, RGB wrapping to 23 bytes", "wrap-rgb.ppm", files::pnmClaiming("P6", 34179, 41887, 4096), kTooLarge, true},
        {"PGM, grey wrapping to 64 KiB", "wrap-grey.pgm", files::pnmClaiming("P5", 65535, 65537, 4096), kTooLarge, true},
        {"PPM, sides of twenty digits", "digits.ppm", "P6\n99999999999999999999 1\n255\n" + std::string(48, 'U'),
         kTooLarge, true},
        {"PPM, wrapping after a long comment", "comment.ppm",
         "P6\n#" + std::string(5000, 'c') + "\n34179 41887\n255\n" + std::string(4096, 'U'), kTooLarge, true},
        {"PPM, zero sides", "zero.ppm", files::pnmClaiming("P6", 0, 0, 48), "--File is damaged!\n", true},
        {"PPM, header cut short", "cut.ppm", "P6\n4000", "--File is damaged!\n", true},
        {"PCX, three planes wrapping to 23 bytes", "wrap.pcx", files::pcxClaiming(34179, 41887, 3, 4096), kTooLarge,
         true},
        {"SGI, RGB wrapping to 23 bytes", "wrap.sgi", files::sgiClaiming(34179, 41887, 3, 4096), kTooLarge, true},
        {"HDR, float RGB wrapping to 44 bytes", "wrap.hdr", files::hdrClaiming(21055, 16999, 4096), kTooLarge, true},
        {"HDR, wrapping after a long header line", "long.hdr",
         "#?RADIANCE\nSOFTWARE=" + std::string(5000, 's') + files::hdrClaiming(21055, 16999, 4096).substr(10),
         kTooLarge, true},
        {"GIF, a screen beyond the limit", "giant.gif", files::gifClaiming(65535, 65535), kTooLarge, true},
        {"GIF, four frames of 9000 x 9000, 80 MB each", "frames.gif", files::gifClaiming(9000, 9000, 4), kTooLarge,
         true},
        {"GIF, header cut short", "cut.gif", "GIF89a\x10", "--File is damaged!\n", true},
        {"TIFF, RGBA wrapping to 1 KiB", "wrap-rgba.tif", files::tiffClaiming(4194305, 256), kTooLarge, true},
        {"TIFF, two pages of 7000 x 7000, 196 MB each", "pages.tif", files::tiffClaiming(7000, 7000, 2), kTooLarge,
         true},
        {"TIFF, zero width", "zero.tif", files::tiffClaiming(0, 4), "--Could not open file!\n", false},
        {"TIFF, header cut short", "cut.tif", tiff.substr(0, 30), "--Could not open file!\n", false},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(c.name, c.bytes);
        // Keeps the files themselves small, so that memory growth measured below comes from what a
        // header claims.
        EXPECT_LT(c.bytes.size(), 300u * 1024) << "bytes on disk";
        // Created after the file is written and before the load, once per case, so that one case's
        // growth is not charged to another.
        PeakWatch peak;

        testing::internal::CaptureStdout();
        GLuint texture = loadTextureFile(c.name.c_str());
        std::string report = testing::internal::GetCapturedStdout();

        EXPECT_EQ(texture, kTextureLoadFailed);
        const std::string lines = "LoadTexture: Error Loading file \"" + c.name + "\"!\n" + c.name + "\n" + c.errorLines;
        // A refusal must print these lines and nothing more, which shows that DevIL added no
        // errors of its own. Where DevIL does the refusing, further errors may follow, so only the
        // start is compared.
        if (c.refused)
            EXPECT_EQ(report, lines);
        else
            EXPECT_EQ(report.substr(0, lines.size()), lines);
        EXPECT_LT(peak.growthMb(), 64) << "MB held by a refused load";
    }
}

// What each header reader counts for images it must take, the largest RGB one taken among them.
TEST(ImageHeader, CountsThePixelBytesOfEveryFormsDevilHolds) {
    // An expected 0 means that the header gave no count, not that the image is empty.
    struct CountCase {
        const char* what;
        ILenum type;
        std::string bytes;
        std::uint64_t expected;
    };
    // 9400 x 9400 x 3 is 265,080,000 bytes. Should the limit be lowered beneath that, the
    // assertion below stops the test, as the table would no longer describe images that must be
    // taken.
    const std::uint64_t largestTaken = 9400ull * 9400 * 3;
    ASSERT_LE(largestTaken, kDecodeByteLimit);
    // The count follows what is held in memory, not what is stored: three GIF frames of 100 x 100
    // at one byte a pixel plus the first at four make 70,000, and an HDR pixel stored in 4 bytes
    // counts 12 as floats. The reader is chosen by the type given, so TGA bytes passed as IL_DDS
    // count 0.
    const CountCase cases[] = {
        {"PNG, RGB, 9400 x 9400", IL_PNG, files::pngClaiming(9400, 9400, 8, 2, 1), largestTaken},
        {"PNG, 16-bit RGBA", IL_PNG, files::pngClaiming(4, 4, 16, 6, 4), 4 * 4 * 8},
        {"PNG, grey, as RGB", IL_PNG, files::pngClaiming(4, 4, 8, 0, 4), 4 * 4 * 3},
        {"TGA, RGB, 9400 x 9400", IL_TGA, files::tgaClaiming(9400, 9400, 24, 0), largestTaken},
        {"TGA, RGBA", IL_TGA, files::tgaClaiming(4, 4, 32, 64), 4 * 4 * 4},
        {"BMP, top-down RGB, 9400 x 9400", IL_BMP, files::bmpClaiming(9400, -9400, 24, 0), largestTaken},
        {"BMP, rows padded to 4 bytes", IL_BMP, files::bmpClaiming(1, 4, 32, 0), 1 * 4 * 4},
        {"PPM, RGB", IL_PNM, files::pnmClaiming("P6", 10, 10, 300), 10 * 10 * 3},
        {"PGM, grey, as RGB", IL_PNM, files::pnmClaiming("P5", 10, 10, 100), 10 * 10 * 3},
        {"GIF, every frame and the first expanded", IL_GIF, files::gifClaiming(100, 100, 3), 100 * 100 * (3 + 4)},
        {"TIFF, every page as RGBA", IL_TIF, files::tiffClaiming(100, 100, 2), 2 * 100 * 100 * 4},
        {"PCX, paletted, rows as stored", IL_PCX, files::pcxClaiming(10, 10, 1, 100), 10 * 10 * 4},
        {"SGI, RGB", IL_SGI, files::sgiClaiming(10, 10, 3, 300), 10 * 10 * 3},
        {"HDR, float RGB", IL_HDR, files::hdrClaiming(10, 20, 800), 10 * 20 * 12},
        {"a type read by DevIL alone", IL_DDS, files::tgaClaiming(4, 4, 24, 48), 0},
        {"a PNG cut in its header", IL_PNG, files::pngClaiming(4, 4, 8, 2, 1).substr(0, 20), 0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* file = std::tmpfile();
        ASSERT_TRUE(file);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), file);
        // Starts away from the beginning on purpose: the reader has to find the header from any
        // position, and then leave the file at 0.
        std::fseek(file, 5, SEEK_SET);
        EXPECT_EQ(headerDecodedBytes(c.type, file), c.expected);
        EXPECT_EQ(std::ftell(file), 0) << "left rewound for the decoder";
        std::fclose(file);
    }
}

// Small images of every format read, made by the same writers as the hostile ones: each
// header reader lets them through to DevIL, several GIF frames and TIFF pages included.
TEST_F(HostileHeaderTest, SmallImagesOfEveryFormatStillLoad) {
    // The pixel bytes given match the sides, for instance 8 * 8 * 3 = 192 for RGB and four bytes a
    // pixel for HDR, so these files hold all they claim. The negative BMP height means rows stored
    // top-down.
    const std::pair<std::string, std::string> images[] = {
        {"small.tga", files::tgaClaiming(8, 8, 24, 8 * 8 * 3)},
        {"small.bmp", files::bmpClaiming(8, -8, 24, 8 * 8 * 3)},
        {"small.ppm", files::pnmClaiming("P6", 8, 8, 8 * 8 * 3)},
        {"small.pgm", files::pnmClaiming("P5", 8, 8, 8 * 8)},
        {"small.pcx", files::pcxClaiming(8, 8, 3, 8 * 8 * 3)},
        {"small.sgi", files::sgiClaiming(8, 8, 3, 8 * 8 * 3)},
        {"small.hdr", files::hdrClaiming(4, 4, 4 * 4 * 4)},
        {"frames.gif", files::gifClaiming(8, 8, 8)},
        {"pages.tif", files::tiffClaiming(8, 8, 2)},
    };
    for (const auto& [name, bytes] : images) {
        SCOPED_TRACE(name);
        folder.write(name, bytes);
        testing::internal::CaptureStdout();
        GLuint texture = loadTextureFile(name.c_str());
        // An empty report matters as much as the texture: a load that succeeds but prints an error
        // fails here.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_NE(texture, kTextureLoadFailed);
        // Reached even after a failed expectation, since EXPECT does not leave the loop; textures
        // therefore do not pile up in the fixture's context.
        glDeleteTextures(1, &texture);
    }
}
