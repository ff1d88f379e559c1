#include "assets/file_decode.h"

#include <IL/il.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "assets/bmp_decode.h"
#include "assets/devil_decode.h"
#include "assets/heif_decode.h"
#include "assets/image_decode.h"
#include "assets/image_header.h"
#include "assets/jpeg_decode.h"
#include "assets/pdf_decode.h"
#include "assets/png_decode.h"
#include "assets/pnm_decode.h"
#include "assets/regular_file.h"
#include "assets/tiff_gif_decode.h"
#include "assets/webp_decode.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

std::string lowerExtension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return "";
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool startsWith(const std::vector<unsigned char>& head, const char* magic, std::size_t at = 0) {
    const std::size_t length = std::strlen(magic);
    return head.size() >= at + length && std::memcmp(head.data() + at, magic, length) == 0;
}

// An ISO media file's brand says HEIF (HEVC or AVIF inside) or something
// else (a video).
bool isHeifBrand(const std::vector<unsigned char>& head) {
    if (!startsWith(head, "ftyp", 4)) return false;
    for (const char* brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif", "avis"})
        if (startsWith(head, brand, 8)) return true;
    return false;
}

FileKind kindOfBytes(const std::vector<unsigned char>& head) {
    if (startsWith(head, "\xFF\xD8\xFF")) return FileKind::Jpeg;
    if (startsWith(head, "\x89PNG\r\n\x1A\n")) return FileKind::Png;
    if (startsWith(head, "RIFF") && startsWith(head, "WEBP", 8)) return FileKind::WebP;
    if (isHeifBrand(head)) return FileKind::Heif;
    if (startsWith(head, "%PDF-")) return FileKind::Pdf;
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7') return FileKind::Pnm;
    if (startsWith(head, "/* XPM */")) return FileKind::Xpm;
    if (startsWith(head, "BM")) return FileKind::Bmp;
    if (startsWith(head, "GIF8")) return FileKind::Gif;
    if (startsWith(head, "II*") || startsWith(head, "MM")) return FileKind::Tiff;
    return FileKind::Unknown;
}

// DevIL's type for the file's name, IL_TYPE_UNKNOWN when the name does not
// tell: read once, for the kind and for DevIL's decode alike.
ILenum devilTypeOfName(const char* path) {
    std::lock_guard<std::mutex> devil(devilMutex());
    return ilTypeFromExt(path);
}

FileKind kindOfName(const char* path, ILenum typeByName) {
    const std::string extension = lowerExtension(path);
    if (extension == "webp") return FileKind::WebP;
    if (extension == "heic" || extension == "heif" || extension == "avif") return FileKind::Heif;
    if (extension == "pdf") return FileKind::Pdf;
    switch (typeByName) {
        case IL_TYPE_UNKNOWN: return FileKind::Unknown;
        case IL_JPG: return FileKind::Jpeg;
        case IL_PNG: return FileKind::Png;
        case IL_PNM: return FileKind::Pnm;
        case IL_BMP: return FileKind::Bmp;
        case IL_GIF: return FileKind::Gif;
        case IL_TIF: return FileKind::Tiff;
        case IL_XPM: return FileKind::Xpm;
        default: return headerIsRead(typeByName) ? FileKind::Devil : FileKind::Unshowable;
    }
}

DecodedPixels decodeKind(FileKind kind, const char* path, ILenum typeByName, std::FILE* file,
                         const DecodeLimits& limits) {
    switch (kind) {
        case FileKind::Jpeg: return decodeJpeg(file, limits.sideLimit, limits.reducedJpeg);
        case FileKind::Png: return decodePng(file);
        case FileKind::WebP: return decodeWebp(file);
        case FileKind::Heif: return decodeHeif(path);
        case FileKind::Pdf: return decodePdf(path, limits.sideLimit, limits.page);
        case FileKind::Pnm: return decodePnm(file);
        case FileKind::Bmp: return decodeBmp(file);
        case FileKind::Gif: return decodeGif(file);
        case FileKind::Tiff: return decodeTiff(file);
        case FileKind::Empty: return DecodedPixels::failed(DecodeFailure::Empty);
        // XPM crashes DevIL's reader, ordinary files too.
        case FileKind::Xpm: return DecodedPixels::failed(DecodeFailure::Unshowable);
        case FileKind::Unshowable: return DecodedPixels::failed(DecodeFailure::Unshowable);
        case FileKind::Unknown: {
            DecodedPixels unknown = DecodedPixels::failed(DecodeFailure::Unshowable);
            unknown.reportLines = std::string(devilErrorLine(IL_INVALID_EXTENSION)) +
                                  decodeFailureLine(DecodeFailure::Unshowable);
            return unknown;
        }
        case FileKind::Unopened:
        case FileKind::Devil: return decodeWithDevil(path, typeByName);
    }
    return DecodedPixels::failed(DecodeFailure::Unshowable);
}

// The kinds whose own decoder may hand a failure on to DevIL: it reads them
// too (its header checked first) and safely, and its words are the ones
// reported; a BMP of a form ours does not read is DevIL's to show. Not GIF
// (DevIL leaks on its errors), PNM (it frees a cut file twice) nor PNG (its
// reader loops for good on some damaged files).
bool devilReportsFailure(FileKind kind, const DecodedPixels& pixels) {
    const bool devilReads = kind == FileKind::Jpeg || kind == FileKind::Tiff || kind == FileKind::Bmp;
    return devilReads && (pixels.failure == DecodeFailure::Damaged ||
                          (kind == FileKind::Bmp && pixels.failure == DecodeFailure::Unshowable));
}

// The DevIL type whose header check (image_header.h) comes before any
// decoder of that kind; IL_TYPE_UNKNOWN for kinds that check their own.
ILenum headerCheckedType(FileKind kind) {
    switch (kind) {
        case FileKind::Jpeg: return IL_JPG;
        case FileKind::Png: return IL_PNG;
        case FileKind::Pnm: return IL_PNM;
        case FileKind::Bmp: return IL_BMP;
        case FileKind::Gif: return IL_GIF;
        case FileKind::Tiff: return IL_TIF;
        default: return IL_TYPE_UNKNOWN;
    }
}

// The sides the texture is built from: fitted to the limit in GLU's powers
// of two from a whole decode; from a reduced one, the image's own sides
// fitted, which the mipmap build then rounds.
void fitToTexture(DecodedPixels& pixels, int sideLimit) {
    const bool reduced = pixels.width != pixels.imageWidth || pixels.height != pixels.imageHeight;
    const TextureSides sides = reduced ? fittedSides(pixels.imageWidth, pixels.imageHeight, sideLimit)
                                       : textureSides(pixels.width, pixels.height, sideLimit);
    if (sides.width == pixels.width && sides.height == pixels.height) return;
    pixels.rgb = boxScaleRgb(pixels.rgb.data(), pixels.width, pixels.height, sides.width, sides.height);
    pixels.width = sides.width;
    pixels.height = sides.height;
}

FileKind kindOfFile(const char* path, ILenum typeByName) {
    OpenFile file(openRegularFile(path));
    if (!file) return FileKind::Unopened;
    std::vector<unsigned char> head(64);
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    if (head.empty()) return std::ferror(file.get()) ? FileKind::Unopened : FileKind::Empty;
    // A name that tells its kind is believed, so that a file renamed to a
    // kind it is not is reported as that kind's reader finds it.
    const FileKind byName = kindOfName(path, typeByName);
    return byName != FileKind::Unknown ? byName : kindOfBytes(head);
}

}  // namespace

FileKind fileKindOf(const char* path) { return kindOfFile(path, devilTypeOfName(path)); }

bool devilKnowsImageName(const char* path) { return devilTypeOfName(path) != IL_TYPE_UNKNOWN; }

bool hasOwnDecoderExtension(const std::string& fileName) {
    const std::string extension = lowerExtension(fileName);
    return extension == "webp" || extension == "heic" || extension == "heif" || extension == "avif" ||
           extension == "pdf";
}

DecodedPixels decodeFile(const char* path, const DecodeLimits& limits) {
    const ILenum typeByName = devilTypeOfName(path);
    FileKind kind = kindOfFile(path, typeByName);
    OpenFile file(kind == FileKind::Unopened || kind == FileKind::Devil ? nullptr : openRegularFile(path));
    if (!file && kind != FileKind::Unopened && kind != FileKind::Devil) kind = FileKind::Unopened;
    // The kinds DevIL also reads keep its header check and its words for a
    // picture too large, before any decoder sees a pixel.
    if (const ILenum type = headerCheckedType(kind); type != IL_TYPE_UNKNOWN) {
        if (headerDecodedBytes(type, file.get()) > kDecodeByteLimit) {
            DecodedPixels refused = DecodedPixels::failed(DecodeFailure::TooLarge);
            refused.reportLines = devilErrorLine(IL_OUT_OF_MEMORY);
            return refused;
        }
    }
    DecodedPixels pixels = decodeKind(kind, path, typeByName, file.get(), limits);
    file.reset();
    if (devilReportsFailure(kind, pixels)) pixels = decodeWithDevil(path, typeByName);
    if (!pixels.decoded()) return pixels;
    if (!pixels.whole()) return DecodedPixels::failed(DecodeFailure::Damaged);
    fitToTexture(pixels, limits.sideLimit);
    return pixels;
}
