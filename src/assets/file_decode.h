// The one dispatch from a file to its pixels: the file's kind (its name,
// else its first bytes) chooses the decoder, and every decoder hands back a
// DecodedPixels (decoded_pixels.h) fitted to the texture's sides. Each own
// decoder (libjpeg, libpng, libtiff, giflib, libwebp, libheif, libnetpbm,
// our BMP reader, and poppler in a helper process per page) keeps its
// state in the call, so decodes may run on many threads at once; only the
// kinds DevIL alone reads wait on its lock.
//
// To add a kind: give it a FileKind, recognise it in fileKindOf, and give it
// a case in decodeKind (file_decode.cpp) that returns its DecodedPixels at
// the picture's own size or less; fitting, orientation-independent scaling
// and reporting are done here and by the loader for every kind alike.
#pragma once

#include <string>

#include "assets/decoded_pixels.h"

// Devil: a kind only DevIL reads whose header is checked first; Unshowable:
// a kind we know and refuse (its reader has no such check, or crashes);
// Unknown: neither the bytes nor the name tell.
enum class FileKind { Unopened, Empty, Jpeg, Png, WebP, Heif, Pdf, Pnm, Bmp, Gif, Tiff, Xpm, Devil, Unshowable, Unknown };

// What the file holds, by its extension where that names a kind, else by
// its first bytes. Reads at most 64 bytes.
FileKind fileKindOf(const char* path);

// Whether a file of that name is one this program draws by its own decoders
// even though DevIL knows no such extension (WebP, HEIC, AVIF, PDF).
bool hasOwnDecoderExtension(const std::string& fileName);

// Whether DevIL knows a file of that name as an image of its own, which the
// shared MIME database may not (.hdr). Asked under DevIL's lock, as every
// call into DevIL is.
bool devilKnowsImageName(const char* path);

struct DecodeLimits {
    int sideLimit = 0;         // the texture's longer side at most (a power of two)
    bool reducedJpeg = false;  // JPEG at a reduced DCT scale where it covers the texture
    int page = 0;              // of a document of pages, from 0
};

// path's picture at most sideLimit on its longer side, in GLU's powers of
// two (or, from a reduced decode, the sides the mipmap build rounds), or why
// not. A kind that DevIL also reads and whose own decoder gave up is handed
// to DevIL, which reports it in its words.
DecodedPixels decodeFile(const char* path, const DecodeLimits& limits);
