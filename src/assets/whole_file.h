// A file's bytes read whole, for decoders that take a buffer, within the
// decode limit: a file larger than any picture we take is not read at all.
#pragma once

#include <cstdio>
#include <vector>

#include "assets/decoded_pixels.h"

struct WholeFile {
    DecodeFailure failure = DecodeFailure::None;
    std::vector<unsigned char> bytes;
};

WholeFile readWholeFile(std::FILE* file);
