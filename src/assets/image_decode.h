// Decoding an image file for the texture loader within what memory and GLU
// can take: only regular files are read, an image whose pixels would not fit
// the decode limit is refused (before decoding, where the header tells), and
// a decoded image with a side beyond the texture limit is scaled down. Makes
// no texture and reports nothing; the loader does both.
#pragma once

#include <IL/il.h>

#include <cstddef>
#include <mutex>
#include <vector>

// DevIL keeps its bound image, its error stack and its file callbacks in
// globals: every call into it from the loader is made holding this, so that
// decoding may run on any thread.
std::mutex& devilMutex();

// The largest pixel buffer one decode may hold: an RGB image of 89 million
// pixels (about 9400 x 9400), so a large camera photo still shows.
constexpr std::size_t kDecodeByteLimit = std::size_t(256) << 20;
// The longest side of a texture the loader makes (less where
// GL_MAX_TEXTURE_SIZE is less: textureSideLimit() in texture_loader.h, asked
// on the GL thread and handed to the decode): 4096 x 4096 keeps one texture with its
// mipmaps under 90 MB.
constexpr int kTextureSideLimit = 4096;

struct ImageDecode {
    bool decoded = false;
    // Why the file was not handed to a decoder, in DevIL's terms, reported
    // before any errors DevIL recorded: IL_COULD_NOT_OPEN_FILE for a file
    // that is missing, unreadable or not a regular file, IL_OUT_OF_MEMORY for
    // an image beyond the decode limit (by its header, or decoded into fewer
    // bytes than its sides need), and IL_INVALID_EXTENSION first when
    // neither the name nor the contents tell the format (as ilLoadImage says).
    std::vector<ILenum> refusals;
    ILenum type = IL_TYPE_UNKNOWN;  // the decoder chosen
};

// Decodes path into the bound DevIL image, choosing the decoder as
// ilLoadImage does: by typeByName, the type the file's name gives
// (ilTypeFromExt, read by the caller), else by the file's first bytes.
ImageDecode decodeImageFile(const char* path, ILenum typeByName);

// The bound DevIL image (RGB, 8 bits per channel) at the sides its mipmap
// chain is built at.
struct TextureImage {
    int width = 0, height = 0;
    const unsigned char* devilPixels = nullptr;  // used when nothing was scaled
    std::vector<unsigned char> scaled;           // rows of width x 3 bytes

    const unsigned char* pixels() const { return scaled.empty() ? devilPixels : scaled.data(); }
};

// Scaled, in one pass, to powers of two: down to fit a square of sideLimit
// (itself a power of two) when a side is longer than that, to its
// proportions, and each side to the power of two GLU would take it to.
// Nothing is scaled when the sides are already such powers of two.
TextureImage fitBoundImage(int sideLimit);

struct TextureSides {
    int width = 0, height = 0;
};
// An image of these sides fitted to sideLimit: itself when it fits, else to
// its proportions and then GLU's powers of two.
TextureSides fittedSides(int width, int height, int sideLimit);
// The level 0 a texture of such an image gets (what fitBoundImage gives):
// fitted, then each side rounded to GLU's power of two.
TextureSides textureSides(int width, int height, int sideLimit);

// The power of two gluBuild2DMipmaps rescales a side to (before its own size
// checks): the nearest, halves rounding up.
int gluPowerOfTwo(int side);

// Each new pixel is the mean of the source area it covers (RGB, 8 bits).
std::vector<unsigned char> boxScaleRgb(const unsigned char* pixels, int width, int height, int newWidth,
                                       int newHeight);
