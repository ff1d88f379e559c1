// A JPEG photo much larger than its texture, decoded by libjpeg at a half,
// a quarter or an eighth of its size (its own DCT scaling) rather than whole
// and then box-filtered down: most of the decoding and nearly all of the
// filtering are never done. Reports nothing; on any failure the caller
// decodes the file as any other, which reports it.
#pragma once

#include "assets/image_decode.h"

struct ReducedJpeg {
    bool decoded = false;
    int imageWidth = 0, imageHeight = 0;  // the photo's own size
    int decodedWidth = 0, decodedHeight = 0;  // the sides libjpeg decoded it at
    TextureImage texture;                 // at the sides fitBoundImage would give
};

// Decodes path when it is a colour or grey-scale JPEG (not CMYK) within the
// decode limit whose sides, scaled down by 2 or more and then rounded by
// GLU, are still at least the texture's sides for sideLimit: the largest
// such scale, so no texel the texture shows is lost. `decoded` is false
// when the file is not such a photo or does not decode cleanly (an error or
// a warning of corrupt data).
ReducedJpeg decodeReducedJpeg(const char* path, int sideLimit);
