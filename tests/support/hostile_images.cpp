/*
 * Builds image files in memory as byte strings: the claimed sides go into the header from the
 * arguments, and the pixel data need not fill them. Each builder appends its fields in file order
 * through the byte-order helpers, so moving one append shifts everything after it. The PNG and
 * TIFF builders compress real zero rows with zlib, while the GIF builder packs its own codes.
 */
#include "hostile_images.h"

#include <vector>

#include <zlib.h>

namespace files {

namespace {

// Low byte first: 0x1234 becomes 34 12. Bits above the low sixteen are dropped, so 65536 is
// written as 0.
void little16(std::string& out, std::uint32_t value) {
    out += char(value & 0xFF);
    out += char(value >> 8 & 0xFF);
}

void little32(std::string& out, std::uint32_t value) {
    little16(out, value & 0xFFFF);
    little16(out, value >> 16);
}

void big32(std::string& out, std::uint32_t value) {
    // The shift is signed so that it can reach -8 and end the loop; an unsigned one would wrap and
    // stay above zero.
    for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift & 0xFF);
}

std::string deflated(const std::string& bytes) {
    std::vector<unsigned char> packed(compressBound(bytes.size()));
    // Goes in as the buffer's capacity and comes back as the compressed length, which the return
    // line uses to cut off the spare bytes.
    uLongf size = packed.size();
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9);
    return std::string(packed.begin(), packed.begin() + size);
}

void pngChunk(std::string& out, const std::string& type, const std::string& data) {
    big32(out, data.size());
    // PNG's checksum covers the type and the data, while the length written before them counts the
    // data alone.
    const std::string typed = type + data;
    out += typed;
    big32(out, crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size()));
}

}  // namespace

std::string pngClaiming(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType, int rows) {
    // Indexed by PNG colour type, 0 to 6; types 1 and 5 do not exist and hold 0.
    const int channels[] = {1, 0, 3, 1, 2, 0, 4};
    // Worked in 64 bits and rounded up to whole bytes: 1073741825 RGBA pixels of 8 bits need
    // 4294967300 bytes, which 32 bits would turn into 4. Every row asked for is really allocated
    // before compression, so a huge width needs few or no rows.
    const std::uint64_t rowBytes = (std::uint64_t(width) * channels[colourType] * bitDepth + 7) / 8;
    std::string header;
    big32(header, width);
    big32(header, height);
    header += {char(bitDepth), char(colourType), 0, 0, 0};
    std::string out = "\x89PNG\r\n\x1a\n";
    pngChunk(out, "IHDR", header);
    std::string raw;
    for (int row = 0; row < rows; ++row) raw += std::string(rowBytes + 1, '\0');  // filter byte, then pixels
    pngChunk(out, "IDAT", deflated(raw));
    return out;
}

std::string tgaClaiming(std::uint16_t width, std::uint16_t height, int bitsPerPixel, int dataBytes) {
    std::string out = {0, 0, 2};  // no ID, no colour map, uncompressed true colour
    out += std::string(9, '\0');   // colour map and origin
    little16(out, width);
    little16(out, height);
    // The last header byte gives the number of alpha bits, 8 for 32-bit pixels; the header is then
    // 18 bytes long.
    out += {char(bitsPerPixel), char(bitsPerPixel == 32 ? 8 : 0)};
    return out + std::string(dataBytes, 'U');
}

std::string bmpClaiming(std::int32_t width, std::int32_t height, int bitsPerPixel, int dataBytes) {
    std::string out = "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels written below.
    little32(out, 54 + dataBytes);
    little32(out, 0);
    little32(out, 54);
    little32(out, 40);
    little32(out, std::uint32_t(width));
    little32(out, std::uint32_t(height));
    little16(out, 1);
    little16(out, bitsPerPixel);
    // Fields 2 and 3 are the resolutions in pixels per metre; the other four, compression among
    // them, are zero.
    for (int field = 0; field < 6; ++field) little32(out, field == 2 || field == 3 ? 2835 : 0);
    return out + std::string(dataBytes, 'U');
}

std::string pnmClaiming(const std::string& magic, std::uint64_t width, std::uint64_t height, int dataBytes) {
    return magic + "\n# made by a test\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
           std::string(dataBytes, 'U');
}

std::string pcxClaiming(std::uint16_t width, std::uint16_t height, int planes, int dataBytes) {
    std::string out = {10, 5, 1, 8};  // version 5, run-length coded, 8 bits a plane
    // PCX stores the last column and row rather than the sides: width 100 is written as 99, and a
    // zero side wraps to 65535.
    for (int field : {0, 0, width - 1, height - 1, 72, 72}) little16(out, field);
    out += std::string(49, '\0');  // the 16-colour palette, reserved
    out += char(planes);
    little16(out, width + (width & 1));  // bytes a plane's row, always even
    little16(out, 1);
    out += std::string(58, '\0');
    return out + std::string(dataBytes, 'U');
}

std::string sgiClaiming(std::uint16_t width, std::uint16_t height, int channels, int dataBytes) {
    auto big16 = [](std::string& out, int value) { out += {char(value >> 8 & 0xFF), char(value & 0xFF)}; };
    std::string out;
    big16(out, 474);
    out += {0, 1};  // verbatim, one byte a channel
    for (int field : {3, int(width), int(height), channels}) big16(out, field);
    big32(out, 0);
    big32(out, 255);
    // Pads the 20 bytes written so far to SGI's fixed 512-byte header, so the pixels start where a
    // reader looks for them.
    out += std::string(512 - out.size(), '\0');
    return out + std::string(dataBytes, 'U');
}

std::string hdrClaiming(std::uint32_t width, std::uint32_t height, int dataBytes) {
    return "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " + std::to_string(width) +
           "\n" + std::string(dataBytes, 'U');
}

// One row of colour 1, coded with a clear code before every second pixel so the codes stay
// three bits wide.
std::string gifRow(int width) {
    // Codes are packed from the low bit up. Width 1 gives clear 4, pixel 1 and end 5, which pack
    // to 0x14C and come out as the bytes 4C 01.
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    auto code = [&](std::uint32_t value) {
        bits |= value << count;
        count += 3;
        for (; count >= 8; count -= 8, bits >>= 8) out += char(bits & 0xFF);
    };
    for (int x = 0; x < width; ++x) {
        // A decoder adds a table entry for each pixel code after the first. Clearing after two
        // pixels keeps the table from filling the three-bit range, where codes would grow to four
        // bits.
        if (x % 2 == 0) code(4);
        code(1);
    }
    code(5);
    if (count > 0) out += char(bits & 0xFF);
    return out;
}

std::string gifClaiming(std::uint16_t width, std::uint16_t height, int frames) {
    std::string out = "GIF89a";
    little16(out, width);
    little16(out, height);
    out += {char(0x80), 0, 0};  // a global palette of two colours
    out += {0, 0, 0, char(0xFF), char(0xFF), char(0xFF)};
    const std::string row = gifRow(width);
    for (int frame = 0; frame < frames; ++frame) {
        out += ',';
        for (int field : {0, 0, int(width), 1}) little16(out, field);
        out += {0, 2};  // no palette of its own; codes of two bits
        // GIF data comes in blocks of at most 255 bytes, each led by its length; the zero byte
        // after the loop ends the frame's data.
        for (std::size_t at = 0; at < row.size(); at += 255) {
            const std::string block = row.substr(at, 255);
            out += char(block.size()) + block;
        }
        out += '\0';
    }
    return out + ";";
}

std::string tiffClaiming(std::uint32_t width, std::uint32_t height, int pages) {
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const std::string row = deflated(std::string(std::size_t(width) * 4, '\0'));
    // Each page is a directory of 138 bytes, then its strip offsets and strip counts, 4 bytes a
    // row each. With two pages of height 3 a page takes 162 bytes, the directories start at 8 and
    // 170, and the shared row starts at 332.
    const std::uint32_t entries = 11, directoryBytes = 2 + 12 * entries + 4, pageBytes = directoryBytes + 8 * height;
    const std::uint32_t data = 8 + pageBytes * pages;
    std::string out = "II*";
    out += '\0';
    little32(out, 8);
    for (int page = 0; page < pages; ++page) {
        const std::uint32_t directory = 8 + pageBytes * page, offsets = directory + directoryBytes,
                            counts = offsets + 4 * height;
        const Entry entry[entries] = {
            {256, 4, 1, width}, {257, 4, 1, height},       {258, 3, 1, 8}, {259, 3, 1, 8},
            {262, 3, 1, 2},     {273, 4, height, offsets}, {277, 3, 1, 4}, {278, 4, 1, 1},
            {279, 4, height, counts}, {284, 3, 1, 1}, {338, 3, 1, 2},  // a row a strip; unassociated alpha
        };
        little16(out, entries);
        for (const Entry& e : entry) {
            little16(out, e.tag);
            little16(out, e.type);
            little32(out, e.count);
            little32(out, e.value);
        }
        // The offset of the next directory; zero ends the chain at the last page.
        little32(out, page + 1 < pages ? directory + pageBytes : 0);
        for (std::uint32_t strip = 0; strip < height; ++strip) little32(out, data);
        for (std::uint32_t strip = 0; strip < height; ++strip) little32(out, row.size());
    }
    return out + row;
}

}  // namespace files
