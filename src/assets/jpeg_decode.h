// JPEG photographs decoded by libjpeg itself: colour, grey, CMYK and YCCK
// (the Adobe inverted form too), turned by their EXIF orientation. A photo
// much larger than its texture is decoded at a half, a quarter or an eighth
// of its size (the library's own DCT scaling) rather than whole and then
// box-filtered down. One decoder object per call: safe on any thread.
#pragma once

#include <cstdio>

#include "assets/decoded_pixels.h"
#include "assets/texture_loader.h"

// reduced: at the largest of those scales whose sides, after GLU's
// rounding, still cover the texture's for sideLimit, so no texel the
// texture shows is lost; else whole. Damaged on any error or warning of
// corrupt data; TooLarge beyond the decode limit.
DecodedPixels decodeJpeg(std::FILE* file, int sideLimit, bool reduced);

// The sides the decode shows, from the header alone: turned by the EXIF
// orientation. 0 x 0 when the header does not read.
ImageSize jpegShownSides(std::FILE* file);
