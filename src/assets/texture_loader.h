// The texture loader: an image file to a mipmapped RGB OpenGL texture, decoded
// by the decoder of its kind (file_decode.h) into a mipmap chain built on the CPU
// (mipmap_build.h), then uploaded. Every load decodes the file and makes a
// texture of its own; documents share one per file through the
// TextureRegistry. Failures are reported on standard output.
#pragma once

#include <GL/gl.h>

#include <string>

#include "assets/image_decode.h"
#include "assets/texture_cache.h"

// kTextureSideLimit, or GL_MAX_TEXTURE_SIZE when that is smaller. Asks GL,
// so only the GL thread calls it; the decode is handed the figure.
int textureSideLimit();

// Never a name the loader created; binding it later draws untextured.
constexpr GLuint kTextureLoadFailed = 0xFFFFFFFFu;

// path: relative to the working directory or absolute. On success texture 0
// is bound afterwards; on failure the binding is left as it was.
GLuint loadTextureFile(const char* path);

struct ImageSize {
    int width = 0, height = 0;
    int pages = 1;  // of a document of pages
};

// A document's texture is at most this long on its longer side: 2048 x 1024
// with its mipmaps is 11 MB on a driver that keeps 4 bytes a texel, and still
// gives 1024 texels to a document filling half a 1080-line screen.
constexpr int kDocumentTextureSideLimit = 2048;

// Reduced: a JPEG photo much larger than its texture is decoded at a
// fraction of its size (jpeg_decode.h); Whole: every file at its own size.
enum class JpegDecoding { Whole, Reduced };

struct DecodedTexture {
    bool decoded = false;
    ImageSize image;  // the decoded image's own size, before any scaling
    MipmapChain chain;
};

// Decodes path to a finished chain at most sideLimit on its longer side (the
// caller passes a sideLimit already clamped to textureSideLimit(), which needs
// GL). No GL call; DevIL use is serialised by a mutex inside, so it may run on
// a worker thread while the GL thread loads other files. Failures are
// reported on standard output in the loader's words, exactly as
// decodeTextureFile reports them; or, when `failureReport` is given, kept
// there for writeLoadReport, so that decodes on many threads can be
// reported in their files' order.
DecodedTexture decodeTextureChain(const char* path, int sideLimit, JpegDecoding jpegDecoding, int page = 0,
                                  std::string* failureReport = nullptr);
// A kept failure report, written whole as the loader writes its own.
void writeLoadReport(const std::string& report);

// decodeTextureChain, at most sideLimit and textureSideLimit(), then
// uploaded, telling the decoded image's own size when `size` is given.
// page: of a document of pages (a PDF), from 0.
GLuint decodeTextureFile(const char* path, ImageSize* size = nullptr, int sideLimit = kTextureSideLimit,
                         JpegDecoding jpegDecoding = JpegDecoding::Whole, int page = 0);

// A new texture name, bound to GL_TEXTURE_2D, with the loader's parameters
// (and the modulate environment) set, its image still to come.
GLuint bindNewLoaderTexture();
