#include "assets/header_sides.h"

#include <webp/decode.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "assets/document_page.h"
#include "assets/file_decode.h"
#include "assets/image_header.h"
#include "assets/jpeg_decode.h"
#include "assets/mime_kind.h"
#include "assets/regular_file.h"

namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileClose>;

// A WebP's canvas is in its first chunk's header; a PNG's and a GIF's sides
// are in their first few dozen bytes.
constexpr std::size_t kHeadBytes = 64;

std::vector<unsigned char> headOf(std::FILE* file) {
    std::vector<unsigned char> head(kHeadBytes);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    return head;
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

ImageSize sidesOf(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return {};
    return ImageSize{int(width), int(height)};
}

// The IHDR chunk comes first, its sides at bytes 16 to 23.
ImageSize pngSides(const std::vector<unsigned char>& head) {
    if (head.size() < 24) return {};
    return sidesOf(bigEndian32(&head[16]), bigEndian32(&head[20]));
}

// The logical screen the first frame is drawn on, at bytes 6 to 9.
ImageSize gifSides(const std::vector<unsigned char>& head) {
    if (head.size() < 10) return {};
    return sidesOf(head[6] | head[7] << 8, head[8] | head[9] << 8);
}

ImageSize webpSides(const std::vector<unsigned char>& head) {
    int width = 0, height = 0;
    if (!WebPGetInfo(head.data(), head.size(), &width, &height)) return {};
    return sidesOf(width, height);
}

ImageSize tiffSides(std::FILE* file) {
    TIFF* tiff = openQuietTiff(file);
    if (!tiff) return {};
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFClose(tiff);
    return sidesOf(width, height);
}

ImageSize pictureSides(FileKind kind, std::FILE* file) {
    switch (kind) {
        case FileKind::Jpeg: return jpegShownSides(file);
        case FileKind::Png: return pngSides(headOf(file));
        case FileKind::Gif: return gifSides(headOf(file));
        case FileKind::WebP: return webpSides(headOf(file));
        case FileKind::Tiff: return tiffSides(file);
        default: return {};
    }
}

constexpr ImageSize kPageSides{kPageWidth, kPageHeight};

}  // namespace

ImageSize headerSidesOf(const char* path) {
    const FileKind kind = fileKindOf(path);
    if (kind == FileKind::Pdf) return kPageSides;
    if (kind == FileKind::Jpeg || kind == FileKind::Png || kind == FileKind::Gif || kind == FileKind::WebP ||
        kind == FileKind::Tiff) {
        OpenFile file(openRegularFile(path));
        return file ? pictureSides(kind, file.get()) : ImageSize{};
    }
    // Text, folders and every kind no decoder draws are shown as pages or cards.
    const MimeKind mime = mimeKindOf(path);
    return mime.picture ? ImageSize{} : kPageSides;
}
