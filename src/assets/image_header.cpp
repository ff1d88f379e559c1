#include "assets/image_header.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "assets/jpeg_errors.h"

namespace {

// Every image reaches GLU as 8-bit RGB, so no form is smaller than that.
constexpr std::uint64_t kRgbBytes = 3;
// A colour-index image is expanded through its palette, which DevIL may hold
// with alpha, before it becomes RGB.
constexpr std::uint64_t kPaletteBytes = 4;
// TIFF pages are read through libtiff's RGBA interface.
constexpr std::uint64_t kRgbaBytes = 4;

std::uint64_t formBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel) {
    return pixelBytes(width, height, std::max(bytesPerPixel, kRgbBytes));
}

// The first bytes of the file, as many as it has up to count.
std::vector<unsigned char> readHead(std::FILE* file, std::size_t count) {
    std::vector<unsigned char> head(count);
    head.resize(std::fread(head.data(), 1, count, file));
    return head;
}

std::uint32_t little16(const std::vector<unsigned char>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

std::uint32_t little32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return little16(bytes, at) | little16(bytes, at + 2) << 16;
}

// A signed 32-bit side (a bottom-up or top-down BMP), as its length.
std::uint64_t sideLength(std::uint32_t side) { return std::uint64_t(std::abs(std::int64_t(std::int32_t(side)))); }

std::uint64_t tgaBytes(std::FILE* file) {
    const std::vector<unsigned char> head = readHead(file, 18);
    if (head.size() < 18) return 0;
    const unsigned imageType = head[2], bitsPerPixel = head[16];
    const bool colourMapped = imageType == 1 || imageType == 9 || imageType == 32 || imageType == 33;
    return formBytes(little16(head, 12), little16(head, 14), colourMapped ? kPaletteBytes : (bitsPerPixel + 7) / 8);
}

std::uint64_t bmpBytes(std::FILE* file) {
    const std::vector<unsigned char> head = readHead(file, 30);
    if (head.size() < 26 || head[0] != 'B' || head[1] != 'M') return 0;
    std::uint64_t width, height;
    unsigned bitsPerPixel;
    if (little32(head, 14) == 12) {  // the old core header: 16-bit sides
        width = little16(head, 18);
        height = little16(head, 20);
        bitsPerPixel = little16(head, 24);
    } else {
        if (head.size() < 30) return 0;
        width = sideLength(little32(head, 18));
        height = sideLength(little32(head, 22));
        bitsPerPixel = little16(head, 28);
    }
    const std::uint64_t paddedRow = (width * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t pixel = bitsPerPixel <= 8 ? kPaletteBytes : (bitsPerPixel + 7) / 8;
    return std::max(formBytes(width, height, pixel), pixelBytes(paddedRow, height, 1));
}

// Skips a run of sub-blocks, each a length byte and that many bytes, up to
// the empty one; false when the file ends first.
bool skipSubBlocks(std::FILE* file) {
    for (int length = std::getc(file); length != EOF; length = std::getc(file)) {
        if (length == 0) return true;
        if (std::fseek(file, length, SEEK_CUR) != 0) return false;
    }
    return false;
}

// The frames a GIF holds: DevIL keeps each one as an image of the whole
// logical screen, so a few bytes a frame can claim any amount of memory.
std::uint64_t gifFrames(std::FILE* file, unsigned screenFlags) {
    if (screenFlags & 0x80) std::fseek(file, 3L << ((screenFlags & 7) + 1), SEEK_CUR);  // the global palette
    std::uint64_t frames = 0;
    for (int block = std::getc(file); block != EOF && block != ';'; block = std::getc(file)) {
        if (block == '!') {  // an extension: its label, then its data
            if (std::getc(file) == EOF || !skipSubBlocks(file)) break;
        } else if (block == ',') {
            ++frames;
            unsigned char descriptor[9];
            if (std::fread(descriptor, 1, 9, file) != 9) break;
            if (descriptor[8] & 0x80) std::fseek(file, 3L << ((descriptor[8] & 7) + 1), SEEK_CUR);
            if (std::getc(file) == EOF || !skipSubBlocks(file)) break;  // the LZW code size, then the data
        } else {
            break;
        }
    }
    return frames;
}

// Every frame as a colour index a pixel, and the first expanded on its way to RGB.
std::uint64_t gifBytes(std::FILE* file) {
    const std::vector<unsigned char> head = readHead(file, 13);
    if (head.size() < 13 || !std::equal(head.begin(), head.begin() + 4, "GIF8")) return 0;
    const std::uint64_t width = little16(head, 6), height = little16(head, 8);
    const std::uint64_t frames = gifFrames(file, head[10]);
    if (frames == 0) return 0;
    return pixelBytes(width, height, frames + kPaletteBytes);
}

// The header's next whitespace-separated number, read from the stream to
// whatever length its comments run ('#' to the line's end); a number of more
// than ten digits reads as too large to take.
bool nextPnmNumber(std::FILE* file, std::uint64_t& value) {
    int c = std::getc(file);
    while (c != EOF && (std::isspace(c) || c == '#')) {
        if (c == '#')
            while (c != EOF && c != '\n' && c != '\r') c = std::getc(file);
        c = std::getc(file);
    }
    int digits = 0;
    value = 0;
    for (; c != EOF && std::isdigit(c); c = std::getc(file), ++digits)
        if (digits < 10) value = value * 10 + (c - '0');
    if (digits > 10) value = std::numeric_limits<std::uint32_t>::max();
    return digits > 0 && c != EOF;
}

std::uint64_t pnmBytes(std::FILE* file) {
    const std::vector<unsigned char> magic = readHead(file, 2);
    if (magic.size() < 2 || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') return 0;
    const char kind = magic[1];
    std::uint64_t width, height, maximum = 1;
    if (!nextPnmNumber(file, width) || !nextPnmNumber(file, height)) return 0;
    const bool bitmap = kind == '1' || kind == '4';
    if (!bitmap && !nextPnmNumber(file, maximum)) return 0;
    const bool colour = kind == '3' || kind == '6';
    return formBytes(width, height, (colour ? 3 : 1) * (maximum > 255 ? 2 : 1));
}

std::uint64_t pcxBytes(std::FILE* file) {
    const std::vector<unsigned char> head = readHead(file, 128);
    if (head.size() < 128 || head[0] != 0x0A) return 0;
    const std::int64_t width = std::int64_t(little16(head, 8)) - little16(head, 4) + 1;
    const std::int64_t height = std::int64_t(little16(head, 10)) - little16(head, 6) + 1;
    if (width < 0 || height < 0) return std::numeric_limits<std::uint64_t>::max();  // DevIL's sides wrap
    const std::uint64_t planes = head[65], bitsPerPixel = head[3];
    const std::uint64_t pixel = planes * bitsPerPixel <= 8 ? kPaletteBytes : planes * ((bitsPerPixel + 7) / 8);
    const std::uint64_t scanline = pixelBytes(little16(head, 66), planes, 1);  // the bytes decoded per row
    return std::max(formBytes(width, height, pixel), pixelBytes(scanline, height, 1));
}

std::uint64_t sgiBytes(std::FILE* file) {
    const std::vector<unsigned char> head = readHead(file, 12);
    auto big16 = [&](std::size_t at) { return std::uint64_t(head[at] << 8 | head[at + 1]); };
    if (head.size() < 12 || big16(0) != 474) return 0;
    const std::uint64_t channels = std::max<std::uint64_t>(big16(10), 1), bytesPerChannel = head[3];
    return formBytes(big16(6), big16(8), channels * bytesPerChannel);
}

// Radiance's header lines, of any length, end at an empty one; the next line
// gives the sides, as in "-Y 480 +X 640". DevIL holds its pixels as float RGB.
std::uint64_t hdrBytes(std::FILE* file) {
    constexpr std::uint64_t kFloatRgbBytes = 12;
    if (std::getc(file) != '#' || std::getc(file) != '?') return 0;
    for (int previous = 0, c = std::getc(file); !(previous == '\n' && c == '\n'); previous = c, c = std::getc(file))
        if (c == EOF) return 0;
    char sides[128];
    if (!std::fgets(sides, sizeof sides, file)) return 0;
    char first[3], second[3];
    unsigned long long one = 0, other = 0;
    if (std::sscanf(sides, "%2s %llu %2s %llu", first, &one, second, &other) != 4) return 0;
    return formBytes(one, other, kFloatRgbBytes);
}

// A progressive JPEG is taken in whole, into buffers of its full size,
// before DevIL asks for its pixels; the header tells that size first.
std::uint64_t jpegBytes(std::FILE* file) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    escapeJpegErrors(info, errors, false);
    volatile std::uint64_t bytes = 0;
    jpeg_create_decompress(&info);
    if (setjmp(errors.escape) == 0) {
        jpeg_stdio_src(&info, file);
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
            bytes = formBytes(info.image_width, info.image_height, info.num_components);
    }
    jpeg_destroy_decompress(&info);
    return bytes;
}

void escapeFromPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignorePngWarning(png_structp, png_const_charp) {}

std::uint64_t pngBytes(std::FILE* file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, escapeFromPng, ignorePngWarning);
    if (!png) return 0;
    png_infop info = png_create_info_struct(png);
    volatile std::uint64_t bytes = 0;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        const int colourType = png_get_color_type(png, info);
        std::uint64_t channels = png_get_channels(png, info);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) ++channels;  // transparency becomes alpha
        const std::uint64_t pixel = colourType == PNG_COLOR_TYPE_PALETTE
                                        ? kPaletteBytes
                                        : channels * (png_get_bit_depth(png, info) > 8 ? 2 : 1);
        bytes = formBytes(png_get_image_width(png, info), png_get_image_height(png, info), pixel);
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return bytes;
}

int quietTiff(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff reads through the decoder's own stream, so the stream's position
// stays what it believes it is.
tmsize_t readTiff(thandle_t stream, void* buffer, tmsize_t size) {
    return tmsize_t(std::fread(buffer, 1, std::size_t(size), static_cast<std::FILE*>(stream)));
}
tmsize_t writeNoTiff(thandle_t, void*, tmsize_t) { return -1; }
toff_t seekTiff(thandle_t stream, toff_t offset, int whence) {
    std::FILE* file = static_cast<std::FILE*>(stream);
    if (offset > toff_t(std::numeric_limits<off_t>::max())) return toff_t(-1);
    return fseeko(file, off_t(offset), whence) == 0 ? toff_t(ftello(file)) : toff_t(-1);
}
int keepTiffOpen(thandle_t) { return 0; }
toff_t tiffSize(thandle_t stream) {
    struct stat status;
    return fstat(fileno(static_cast<std::FILE*>(stream)), &status) == 0 ? toff_t(status.st_size) : 0;
}
int mapNoTiff(thandle_t, void**, toff_t*) { return 0; }
void unmapNoTiff(thandle_t, void*, toff_t) {}

}  // namespace

TIFF* openQuietTiff(std::FILE* file) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietTiff, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietTiff, nullptr);
    TIFF* tiff = TIFFClientOpenExt("image", "rm", file, readTiff, writeNoTiff, seekTiff, keepTiffOpen, tiffSize,
                                   mapNoTiff, unmapNoTiff, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

namespace {

// DevIL holds every page of a TIFF at once, each in its own form.
std::uint64_t tiffBytes(std::FILE* file) {
    TIFF* tiff = openQuietTiff(file);
    if (!tiff) return 0;
    // Pages are read until past 4 GiB, far more than any decode takes.
    std::uint64_t total = 0;
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    do {
        std::uint32_t width = 0, height = 0, depth = 1;
        std::uint16_t samples = 1, bits = 1;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_IMAGEDEPTH, &depth);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        const std::uint64_t pixel = std::max<std::uint64_t>(kRgbaBytes, std::uint64_t(samples) * ((bits + 7) / 8));
        const std::uint64_t page = formBytes(pixelBytes(width, height, depth), 1, pixel);
        total = page > most - total ? most : total + page;
    } while (total <= std::numeric_limits<std::uint32_t>::max() && TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return total;
}

std::uint32_t big16(const std::vector<unsigned char>& bytes, std::size_t at) { return bytes[at] << 8 | bytes[at + 1]; }

std::uint32_t big32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return big16(bytes, at) << 16 | big16(bytes, at + 2);
}

// Every channel at its depth, and never less than RGBA, which DevIL's
// reader makes of a layered file.
std::uint64_t psdBytes(std::FILE* file) {
    const std::vector<unsigned char> head = readHead(file, 26);
    if (head.size() < 26 || big32(head, 0) != 0x38425053) return 0;  // "8BPS"
    const std::uint32_t channels = big16(head, 12), height = big32(head, 14), width = big32(head, 18);
    const std::uint32_t bytesPerChannel = (big16(head, 22) + 7) / 8;
    const std::uint64_t pixel = std::max<std::uint64_t>(kRgbaBytes, std::uint64_t(channels) * bytesPerChannel);
    return formBytes(width, height, pixel);
}

std::uint64_t bytesOfType(ILenum type, std::FILE* file) {
    switch (type) {
        case IL_JPG:
            return jpegBytes(file);
        case IL_PNG:
            return pngBytes(file);
        case IL_TIF:
            return tiffBytes(file);
        case IL_BMP:
            return bmpBytes(file);
        case IL_GIF:
            return gifBytes(file);
        case IL_TGA:
            return tgaBytes(file);
        case IL_PNM:
            return pnmBytes(file);
        case IL_PCX:
            return pcxBytes(file);
        case IL_SGI:
            return sgiBytes(file);
        case IL_HDR:
            return hdrBytes(file);
        case IL_PSD:
            return psdBytes(file);
        default:
            return 0;
    }
}

}  // namespace

std::uint64_t pixelBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    if (width == 0 || height == 0 || bytesPerPixel == 0) return 0;
    if (height > most / width || bytesPerPixel > most / (width * height)) return most;
    return width * height * bytesPerPixel;
}

bool headerIsRead(ILenum type) {
    switch (type) {
        case IL_JPG: case IL_PNG: case IL_TIF: case IL_BMP: case IL_GIF: case IL_TGA:
        case IL_PNM: case IL_PCX: case IL_SGI: case IL_HDR: case IL_PSD:
            return true;
        default:
            return false;
    }
}

std::uint64_t headerDecodedBytes(ILenum type, std::FILE* file) {
    std::rewind(file);
    const std::uint64_t bytes = bytesOfType(type, file);
    std::rewind(file);
    return bytes;
}
