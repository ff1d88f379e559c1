// BMP pictures of every info-header version (40, 52, 56, 108 and 124
// bytes, as Windows and ImageMagick write them): 1, 4 and 8 bits through
// their palette, 16, 24 and 32 bits as stored or through their bit masks,
// alpha (where a mask gives one) over white, bottom-up and top-down. The
// sides are checked before any row is read, and every row against the file.
// Safe on any thread.
#pragma once

#include <cstdio>

#include "assets/decoded_pixels.h"

// Unshowable for the forms read elsewhere (run-length coded, the old
// 12-byte header, embedded JPEG or PNG): DevIL reads those.
DecodedPixels decodeBmp(std::FILE* file);
