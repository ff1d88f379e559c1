// WebP pictures (lossy, lossless, with alpha) decoded by libwebp, their
// sides read from the bitstream before any pixel is decoded. Safe on any
// thread.
#pragma once

#include <cstdio>

#include "assets/decoded_pixels.h"

DecodedPixels decodeWebp(std::FILE* file);
