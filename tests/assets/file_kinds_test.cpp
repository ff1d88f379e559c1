// Every kind of file a person keeps, made here by the tools of other projects (ImageMagick,
// libwebp's, libheif's and poppler's command-line tools, exiftool) or by hand, decoded by the
// real loader and compared with those tools' own decodes; and hostile files of each new kind,
// each refused in its words, holding nothing.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/document_page.h"
#include "assets/file_decode.h"
#include "assets/header_sides.h"
#include "assets/texture_cache.h"
#include "assets/texture_registry.h"
#include "assets/texture_loader.h"
#include "gl_test.h"
#include "pdf_files.h"
#include "peak_watch.h"
#include "run_folder.h"
#include "test_files.h"

namespace {

constexpr int kWidth = 64, kHeight = 32;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Red across, green down, blue in a checker, a solid blue corner top left, and alpha across
// (opaque where not asked): any turn, mirror or swap of channels shows.
std::string patternPam(bool withAlpha, int shift = 0) {
    std::string pam = "P7\nWIDTH " + std::to_string(kWidth) + "\nHEIGHT " + std::to_string(kHeight) +
                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool corner = x < 12 && y < 8;
            pam += char(corner ? 0 : (x * 4 + shift) % 256);
            pam += char(corner ? 0 : y * 8);
            pam += char(corner ? 255 : ((x / 4 + y / 4) % 2 ? 200 : 40));
            pam += char(withAlpha ? 15 + x * 3 : 255);
        }
    return pam;
}

std::vector<unsigned char> readBytes(const std::string& path) {
    const std::string bytes = files::readFile(path);
    return {bytes.begin(), bytes.end()};
}

// The reference: another tool's decode (a file ImageMagick reads), flattened over white as
// 8-bit RGB at the sides given.
std::vector<unsigned char> referenceRgb(const std::string& decoded, int width, int height) {
    const std::string sides = std::to_string(width) + "x" + std::to_string(height);
    if (!run("convert " + decoded + " -background white -alpha remove -alpha off -resize " + sides +
             "! -depth 8 rgb:reference.rgb"))
        return {};
    return readBytes("reference.rgb");
}

double meanDifference(const std::vector<unsigned char>& one, const std::vector<unsigned char>& other) {
    if (one.size() != other.size() || one.empty()) return 1e9;
    double sum = 0;
    for (std::size_t i = 0; i < one.size(); ++i) sum += std::abs(int(one[i]) - int(other[i]));
    return sum / double(one.size());
}

// CMYK straight from the pattern's RGB (no black), written by libjpeg with or without
// Adobe's marker, whose files store the inks inverted.
void writeCmykJpeg(const std::string& path, bool adobeInverted) {
    const std::string pam = patternPam(false);
    const unsigned char* rgba = reinterpret_cast<const unsigned char*>(pam.data() + pam.find("ENDHDR\n") + 7);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_CMYK);
    jpeg_set_quality(&info, 98, TRUE);
    info.write_Adobe_marker = adobeInverted ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(kWidth * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 4; ++c) {
                const int ink = c == 3 ? 0 : 255 - rgba[(y * kWidth + x) * 4 + c];
                row[x * 4 + c] = JSAMPLE(adobeInverted ? 255 - ink : ink);
            }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// ImageMagick's BMP has the version-5 header; the version-4 one is the same less its last 16
// bytes (rendering intent and profile).
void writeBmpV4(const std::string& from, const std::string& to) {
    std::string bytes = files::readFile(from);
    ASSERT_EQ(bytes[14], char(124));
    bytes.erase(14 + 108, 16);
    bytes[14] = char(108);
    auto less16 = [&](std::size_t at) {
        std::uint32_t value = std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8 |
                              std::uint8_t(bytes[at + 2]) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
        value -= 16;
        for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * i));
    };
    less16(2);
    less16(10);
    files::writeFile(to, bytes);
}

// Pages of 4 x 2 inches, each the pattern (its red shifted by the page) drawn over the page.
std::string patternPdf(int pages) {
    std::vector<files::PdfImage> images;
    for (int page = 0; page < pages; ++page) {
        const std::string pam = patternPam(false, page * 20);
        files::PdfImage image{kWidth, kHeight, ""};
        for (std::size_t i = pam.find("ENDHDR\n") + 7; i < pam.size(); i += 4) image.rgb += pam.substr(i, 3);
        images.push_back(image);
    }
    return files::pdfOfImagePages(images, 288, 144);
}

// The kinds whose sides are read from their headers before any decode.
bool headerTellsSides(const std::string& file) {
    for (const char* extension : {".jpg", ".png", ".webp", ".gif", ".tif"})
        if (file.size() > std::strlen(extension) && file.compare(file.size() - std::strlen(extension), std::string::npos, extension) == 0)
            return true;
    return false;
}

struct FileKindsTest : GlTest {
    RunFolder folder;

    static void SetUpTestSuite() { ilInit(); }
};

}  // namespace

// Each kind through the loader's own decoder, against another tool's decode of the same file:
// the right way up (EXIF 1 to 8, and the document's shape with it), over white, in the right
// colours, the page asked for.
TEST_F(FileKindsTest, EachKindDecodesAsAnotherToolDecodesIt) {
    folder.write("opaque.pam", patternPam(false));
    folder.write("alpha.pam", patternPam(true));
    ASSERT_TRUE(run("convert opaque.pam opaque.png && convert alpha.pam alpha.png && convert opaque.pam opaque.ppm"));
    struct KindCase {
        std::string what, file;
        std::string make;       // shell commands that make it
        std::string reference;  // shell commands leaving the reference decode in ref.*
        std::string referenceFile;
        int width, height;  // the picture's shape as it stands
        double most;        // mean difference, in levels
        int page;
    };
    std::vector<KindCase> cases;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string name = "exif" + std::to_string(orientation) + ".jpg";
        const bool turned = orientation >= 5;
        cases.push_back({"EXIF orientation " + std::to_string(orientation), name,
                         "convert opaque.ppm -quality 95 " + name + " && exiftool -q -overwrite_original -n -Orientation=" +
                             std::to_string(orientation) + " " + name,
                         "convert " + name + " -auto-orient ref.ppm", "ref.ppm", turned ? kHeight : kWidth,
                         turned ? kWidth : kHeight, 1.0, 0});
    }
    writeCmykJpeg("cmyk.jpg", false);
    writeCmykJpeg("cmyk-adobe.jpg", true);
    const std::vector<KindCase> others = {
        {"RGBA PNG over white", "alpha.png", "", "cp alpha.png ref.png", "ref.png", kWidth, kHeight, 0.5, 0},
        {"CMYK JPEG", "cmyk.jpg", "", "cp opaque.png ref.png", "ref.png", kWidth, kHeight, 2.5, 0},
        {"CMYK JPEG, Adobe's inverted form", "cmyk-adobe.jpg", "", "cp opaque.png ref.png", "ref.png", kWidth, kHeight,
         2.5, 0},
        {"CMYK JPEG by ImageMagick", "cmyk-im.jpg", "convert opaque.ppm -colorspace CMYK -quality 98 cmyk-im.jpg",
         "convert cmyk-im.jpg -colorspace sRGB ref.png", "ref.png", kWidth, kHeight, 1.0, 0},
        {"BMP, version 3 header", "v3.bmp", "convert opaque.ppm BMP3:v3.bmp", "convert v3.bmp ref.png", "ref.png",
         kWidth, kHeight, 0.5, 0},
        {"BMP, version 4 header", "v4.bmp", "convert alpha.pam v5a.bmp", "convert v5a.bmp ref.png", "ref.png", kWidth,
         kHeight, 0.5, 0},
        {"BMP, version 5 header", "v5.bmp", "convert opaque.ppm v5.bmp", "convert v5.bmp ref.png", "ref.png", kWidth,
         kHeight, 0.5, 0},
        {"BMP, version 5 header with alpha", "v5a.bmp", "", "convert v5a.bmp ref.png", "ref.png", kWidth, kHeight, 0.5,
         0},
        {"BMP, run-length coded (DevIL's)", "rle.bmp", "convert opaque.ppm -colors 200 -type Palette -compress RLE BMP3:rle.bmp",
         "convert rle.bmp ref.png", "ref.png", kWidth, kHeight, 0.5, 0},
        {"WebP, lossy", "lossy.webp", "cwebp -q 90 opaque.ppm -o lossy.webp", "dwebp lossy.webp -pam -o ref.pam",
         "ref.pam", kWidth, kHeight, 0.5, 0},
        {"WebP, lossless", "lossless.webp", "cwebp -lossless opaque.ppm -o lossless.webp",
         "dwebp lossless.webp -pam -o ref.pam", "ref.pam", kWidth, kHeight, 0.5, 0},
        {"WebP, with alpha", "alpha.webp", "cwebp -lossless -exact alpha.pam -o alpha.webp",
         "dwebp alpha.webp -pam -o ref.pam", "ref.pam", kWidth, kHeight, 0.5, 0},
        {"HEIC", "photo.heic", "heif-enc -q 90 opaque.png -o photo.heic", "heif-convert photo.heic ref.png", "ref.png",
         kWidth, kHeight, 1.0, 0},
        {"AVIF", "photo.avif", "heif-enc -A -p chroma=422 -q 90 opaque.png -o photo.avif",
         "heif-convert photo.avif ref.png", "ref.png", kWidth, kHeight, 1.0, 0},
        {"16-bit PPM", "deep.ppm", "convert opaque.ppm -depth 16 deep.ppm", "convert deep.ppm ref.png", "ref.png", kWidth,
         kHeight, 0.5, 0},
        {"16-bit PGM", "deep.pgm", "convert opaque.ppm -colorspace gray -depth 16 deep.pgm", "convert deep.pgm ref.png",
         "ref.png", kWidth, kHeight, 0.5, 0},
        {"PAM with alpha", "alpha.pam", "", "cp alpha.png ref.png", "ref.png", kWidth, kHeight, 0.5, 0},
        {"GIF", "colours.gif", "convert opaque.ppm colours.gif", "convert colours.gif ref.png", "ref.png", kWidth,
         kHeight, 0.5, 0},
        {"TIFF with alpha", "alpha.tif", "convert alpha.pam alpha.tif", "convert alpha.tif ref.png", "ref.png", kWidth,
         kHeight, 0.5, 0},
        {"TGA (DevIL's)", "opaque.tga", "convert opaque.ppm opaque.tga", "convert opaque.tga ref.png", "ref.png", kWidth,
         kHeight, 0.5, 0},
        {"PDF of one page", "one.pdf", "", "pdftoppm -r 16 -png one.pdf ref", "ref-1.png", kWidth, kHeight, 1.0, 0},
        {"PDF of 12 pages, page 1", "twelve.pdf", "", "pdftoppm -r 16 -f 1 -l 1 -png twelve.pdf ref", "ref-01.png",
         kWidth, kHeight, 1.0, 0},
        {"PDF of 12 pages, page 12", "twelve.pdf", "", "pdftoppm -r 16 -f 12 -l 12 -png twelve.pdf ref", "ref-12.png",
         kWidth, kHeight, 1.0, 11},
    };
    cases.insert(cases.end(), others.begin(), others.end());
    folder.write("one.pdf", patternPdf(1));
    folder.write("twelve.pdf", patternPdf(12));
    ASSERT_TRUE(run("convert alpha.pam v5a.bmp"));
    writeBmpV4("v5a.bmp", "v4.bmp");

    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.make.empty()) {
            ASSERT_TRUE(run(c.make)) << c.make;
        }
        ASSERT_TRUE(run("rm -f ref* && " + c.reference)) << c.reference;
        DecodeLimits limits;
        limits.sideLimit = kWidth;
        limits.page = c.page;
        const DecodedPixels pixels = decodeFile(c.file.c_str(), limits);
        ASSERT_TRUE(pixels.decoded()) << decodeFailureLine(pixels.failure) << pixels.reportLines;
        EXPECT_EQ(pixels.imageWidth, c.width);
        EXPECT_EQ(pixels.imageHeight, c.height);
        ASSERT_EQ(pixels.width, c.width);
        ASSERT_EQ(pixels.height, c.height);
        EXPECT_LE(meanDifference(pixels.rgb, referenceRgb(c.referenceFile, c.width, c.height)), c.most);
        // The shape a world of files lays the page out at before decoding: the decode's own
        // where the header tells it, a portrait page's for a PDF until its page is drawn.
        const ImageSize told = headerSidesOf(c.file.c_str());
        if (c.file.find(".pdf") != std::string::npos) {
            EXPECT_EQ(told.width, kPageWidth);
            EXPECT_EQ(told.height, kPageHeight);
        } else if (headerTellsSides(c.file)) {
            EXPECT_EQ(told.width, c.width);
            EXPECT_EQ(told.height, c.height);
        }
        if (c.file == "twelve.pdf") {
            EXPECT_EQ(pixels.pageCount, 12);
        }
    }

    // The pages differ, so the page drawn is the one asked for.
    DecodeLimits first, last;
    first.sideLimit = last.sideLimit = kWidth;
    last.page = 11;
    EXPECT_GT(meanDifference(decodeFile("twelve.pdf", first).rgb, decodeFile("twelve.pdf", last).rgb), 10);
}

// Pages and cards tell the page's shape before they are drawn; a header cut short tells
// nothing (the page stands square until its decode says why not) and reads nothing past the file.
TEST_F(FileKindsTest, PagesCardsAndCutHeadersTellTheirShapeBeforeDecoding) {
    folder.write("notes.txt", "a line of text\n");
    folder.write("data.bin", std::string("\x01\x02\x03\x04 no kind of picture", 24));
    std::filesystem::create_directory("inner");
    folder.write("cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    folder.write("cut.jpg", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10));
    folder.write("cut.webp", "RIFF\x10\0\0\0WEBPVP8 ");
    struct ShapeCase {
        const char* file;
        int width, height;
    };
    for (const ShapeCase& c : std::vector<ShapeCase>{{"notes.txt", kPageWidth, kPageHeight},
                                                     {"data.bin", kPageWidth, kPageHeight},
                                                     {"inner", kPageWidth, kPageHeight},
                                                     {"cut.png", 0, 0},
                                                     {"cut.jpg", 0, 0},
                                                     {"cut.webp", 0, 0}}) {
        SCOPED_TRACE(c.file);
        const ImageSize told = headerSidesOf(c.file);
        EXPECT_EQ(told.width, c.width);
        EXPECT_EQ(told.height, c.height);
    }
}

// Hostile and broken files of every kind the loader reads itself: each refused in its words,
// no texture, the memory a refusal holds bounded; those DevIL cannot read safely never reach it.
TEST_F(FileKindsTest, HostileFilesOfEachKindAreReportedInTheirWordsAndHoldNothing) {
    folder.write("opaque.pam", patternPam(false));
    ASSERT_TRUE(run("convert opaque.pam opaque.png && convert opaque.pam opaque.ppm"));
    ASSERT_TRUE(run("heif-enc -q 90 opaque.png -o photo.heic && cwebp -lossless opaque.png -o photo.webp"));
    ASSERT_TRUE(run("convert opaque.pam ordinary.xpm"));

    const std::string heic = files::readFile("photo.heic");
    // Every image's spatial extent (the picture's and its coded one's) claims 65535 x 65535.
    std::string wideHeic = heic;
    ASSERT_NE(wideHeic.find("ispe"), std::string::npos);
    for (std::size_t ispe = wideHeic.find("ispe"); ispe != std::string::npos; ispe = wideHeic.find("ispe", ispe + 4))
        for (std::size_t at : {ispe + 8, ispe + 12}) wideHeic.replace(at, 4, "\x00\x00\xff\xff", 4);
    // A VP8X header whose canvas claims 2^24 x 2^24, ahead of a real 64 x 32 picture.
    const std::string webp = files::readFile("photo.webp");
    std::string canvas = std::string("VP8X\x0a\x00\x00\x00\x00\x00\x00\x00", 12) + std::string("\xff\xff\xff\xff\xff\xff", 6);
    std::string wideWebp = "RIFF" + std::string(4, '\0') + "WEBP" + canvas + webp.substr(12);
    const std::uint32_t riff = std::uint32_t(wideWebp.size() - 8);
    for (int i = 0; i < 4; ++i) wideWebp[4 + i] = char(riff >> (8 * i));
    // A lossless bitstream whose header claims 16384 x 16384 (1 GiB decoded), and nothing more.
    const std::uint32_t sides = 16383u | 16383u << 14 | 1u << 28;
    std::string giantWebp = "RIFF" + std::string("\x1a\x00\x00\x00", 4) + "WEBPVP8L" + std::string("\x0d\x00\x00\x00", 4) +
                            "\x2f" + std::string(12, '\0');
    for (int i = 0; i < 4; ++i) giantWebp[21 + i] = char(sides >> (8 * i));
    const std::string ppm = files::readFile("opaque.ppm");

    // A grey PSD of 65792 x 65536: 32-bit arithmetic wraps its size to 16 MiB.
    std::string psd = std::string("8BPS\x00\x01", 6) + std::string(6, '\0') + std::string("\x00\x01", 2) +
                      std::string("\x00\x01\x00\x00", 4) + std::string("\x00\x01\x01\x00", 4) +
                      std::string("\x00\x08\x00\x01", 4) + std::string(64, '\0');
    std::string dds = "DDS " + std::string("\x7c\x00\x00\x00\x07\x10\x00\x00", 8) + std::string(116, '\0');
    std::string ico = std::string("\x00\x00\x01\x00\x01\x00\x10\x10\x00\x00\x01\x00\x20\x00\x68\x04\x00\x00\x16\x00\x00\x00", 22) +
                      std::string(64, '\0');
    const std::string encrypted =
        files::pdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
               "<< /Filter /Standard /V 1 /R 2 /O <" + std::string(64, 'a') + "> /U <" + std::string(64, 'b') +
                   "> /P -4 >>"},
              "/Encrypt 4 0 R /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]");
    // 100,000 pages from five levels of ten kids that are one node each, and a page of
    // 200 x 200 inches.
    std::vector<std::string> bomb = {"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int level = 0, count = 100000; level < 5; ++level, count /= 10) {
        std::string kids;
        for (int i = 0; i < 10; ++i) kids += std::to_string(level + 3) + " 0 R ";
        bomb.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    }
    bomb.push_back("<< /Type /Page /MediaBox [0 0 14400 14400] >>");

    struct HostileCase {
        const char* what;
        std::string name, bytes, words;
    };
    const HostileCase cases[] = {
        {"PSD whose size wraps", "wrap.psd", psd, "--Uncategorized error\n"},
        {"DDS", "surface.dds", dds, "--File is a kind that cannot be shown!\n"},
        {"ICO", "icon.ico", ico, "--File is a kind that cannot be shown!\n"},
        {"XPM, an ordinary one", "ordinary.xpm", files::readFile("ordinary.xpm"), "--File is a kind that cannot be shown!\n"},
        {"WebP whose canvas claims 2^24 x 2^24", "wide.webp", wideWebp, "--File is damaged!\n"},
        {"WebP claiming 16384 x 16384", "giant.webp", giantWebp, "--File is too large!\n"},
        {"WebP cut in half", "cut.webp", webp.substr(0, webp.size() / 2), "--File is damaged!\n"},
        {"HEIC claiming 65535 x 65535", "wide.heic", wideHeic, "--File is too large!\n"},
        {"HEIC cut in half", "cut.heic", heic.substr(0, heic.size() / 2), "--File is damaged!\n"},
        {"empty WebP", "empty.webp", "", "--File is empty!\n"},
        // DevIL's PNG reader never returned from this one (a corpus run found it).
        {"PNG cut inside the chunk after its header", "cut.png", files::readFile("opaque.png").substr(0, 40),
         "--File is damaged!\n"},
        {"PPM cut at 5 %", "cut5.ppm", ppm.substr(0, ppm.size() / 20), "--File is damaged!\n"},
        {"PPM cut at 50 %", "cut50.ppm", ppm.substr(0, ppm.size() / 2), "--File is damaged!\n"},
        {"PPM cut at 99.9 %", "cut999.ppm", ppm.substr(0, ppm.size() - 6), "--File is damaged!\n"},
        {"encrypted PDF", "locked.pdf", encrypted, "--File could not be read!\n"},
        {"PDF that is not one", "broken.pdf", "%PDF-1.4\n" + std::string(200, 'x'), "--File is damaged!\n"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(c.name, c.bytes);
        PeakWatch peak;
        testing::internal::CaptureStdout();
        const GLuint texture = loadTextureFile(c.name.c_str());
        const std::string report = testing::internal::GetCapturedStdout();
        EXPECT_EQ(texture, kTextureLoadFailed);
        EXPECT_EQ(report, "LoadTexture: Error Loading file \"" + c.name + "\"!\n" + c.name + "\n" + c.words);
        EXPECT_LT(peak.growthMb(), 64) << "MB held by a refused load";
    }

    // The page bomb shows what can be drawn: its one page, at the overview's budget, within it.
    folder.write("bomb.pdf", files::pdfOf(bomb));
    PeakWatch peak;
    DecodeLimits limits;
    limits.sideLimit = 512;
    const DecodedPixels page = decodeFile("bomb.pdf", limits);
    EXPECT_LT(peak.growthMb(), 64);
    if (page.decoded()) {
        EXPECT_EQ(page.width, 512);
        EXPECT_EQ(page.height, 512);
    } else {
        EXPECT_EQ(page.failure, DecodeFailure::Damaged);
    }
}

namespace {

std::vector<unsigned char> levelZero(GLuint texture) {
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return rgb;
}

}  // namespace

// A PDF's pages are textures of their own, each decoded once and shared by the documents that
// show it, each knowing how many pages there are; a page's kept chain never stands in for
// another page's.
TEST_F(FileKindsTest, EachPageOfAPdfIsATextureOfItsOwnSharedByItsDocuments) {
    folder.write("twelve.pdf", patternPdf(12));
    theTextureCache().clear();
    TextureRegistry registry;
    const GLuint first = registry.acquire("twelve.pdf");
    const GLuint last = registry.acquire("twelve.pdf", 11);
    ASSERT_NE(first, kTextureLoadFailed);
    ASSERT_NE(last, kTextureLoadFailed);
    EXPECT_NE(first, last);
    EXPECT_EQ(registry.acquire("twelve.pdf", 11), last);
    EXPECT_EQ(registry.counts().decodes, 2u);
    EXPECT_EQ(registry.find(first)->pageCount, 12);
    EXPECT_EQ(registry.find(last)->pageCount, 12);
    const std::vector<unsigned char> firstTexels = levelZero(first), lastTexels = levelZero(last);
    EXPECT_GT(meanDifference(firstTexels, lastTexels), 10);

    for (int share = 0; share < 2; ++share) registry.release(last);
    registry.release(first);
    const GLuint lastAgain = registry.acquire("twelve.pdf", 11);
    const GLuint firstAgain = registry.acquire("twelve.pdf");
    EXPECT_EQ(registry.counts().decodes, 2u) << "both from their kept chains";
    EXPECT_EQ(levelZero(lastAgain), lastTexels);
    EXPECT_EQ(levelZero(firstAgain), firstTexels);
    EXPECT_EQ(registry.find(lastAgain)->pageCount, 12);
    registry.release(lastAgain);
    registry.release(firstAgain);

    // Each page has its own sides, which give its document its shape: a portrait page after a
    // landscape one.
    std::string mixed = files::readFile("twelve.pdf");
    const std::size_t box = mixed.rfind("/MediaBox [0 0 288 144]");
    ASSERT_NE(box, std::string::npos);
    mixed.replace(box, 23, "/MediaBox [0 0 144 288]");
    folder.write("mixed.pdf", mixed);  // as long as before, so its table of offsets holds
    const GLuint landscape = registry.acquire("mixed.pdf"), portrait = registry.acquire("mixed.pdf", 11);
    ASSERT_NE(portrait, kTextureLoadFailed);
    EXPECT_GT(registry.find(landscape)->imageWidth, registry.find(landscape)->imageHeight);
    EXPECT_LT(registry.find(portrait)->imageWidth, registry.find(portrait)->imageHeight);
    registry.release(landscape);
    registry.release(portrait);
    theTextureCache().clear();
}
