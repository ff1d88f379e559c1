// PBM, PGM, PPM and PAM pictures decoded by netpbm's library: plain and
// raw, 8 and 16 bits, alpha over white. A file cut short is damaged, never
// freed twice. libnetpbm keeps its error escape in a global, so its calls
// are made under a lock of its own (not DevIL's).
#pragma once

#include <cstdio>

#include "assets/decoded_pixels.h"

DecodedPixels decodePnm(std::FILE* file);
