// TIFF and GIF pictures through their own libraries: libtiff's RGBA reading
// of the first page (every photometric form it knows, turned by the page's
// orientation), and giflib's first frame on its screen (the transparent
// index over white). Sides are checked before any pixel is read. Safe on
// any thread (one decoder object per call).
#pragma once

#include <cstdio>

#include "assets/decoded_pixels.h"

DecodedPixels decodeTiff(std::FILE* file);
DecodedPixels decodeGif(std::FILE* file);
