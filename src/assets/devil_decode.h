// The kinds of picture only DevIL reads here (TGA, PCX, SGI, HDR, PSD, and
// any file whose own decoder gave up, so that DevIL's words report it), all
// under devilMutex(): DevIL keeps its state in globals. Given only types
// whose headers are checked before decoding; every other is refused.
#pragma once

#include "assets/decoded_pixels.h"

// The picture over white, its buffer checked against its sides after the
// decode and after the conversion. reportLines holds the loader's refusals
// and DevIL's errors, in its words, when it fails.
DecodedPixels decodeWithDevil(const char* path);

// DevIL's error as the loader words it ("--Invalid file header!\n").
const char* devilErrorLine(unsigned error);
