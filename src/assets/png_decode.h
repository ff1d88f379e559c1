// PNG pictures decoded by libpng: every bit depth and colour type, palettes
// and interlacing, 16 bits taken to 8, transparency over white. Damaged on
// any libpng error; TooLarge beyond the decode limit. Safe on any thread.
#pragma once

#include <cstdio>

#include "assets/decoded_pixels.h"

DecodedPixels decodePng(std::FILE* file);
