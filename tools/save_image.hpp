// Saving 8-bit pixels, row 0 at the top, to an image file with DevIL: the one writer both
// generators use. ilInit must have run.
#pragma once

#include <IL/il.h>

#include <cstdint>
#include <string>

namespace world_data {

// `channels` is 3 (RGB) or 4 (RGBA); `fileType` e.g. IL_JPG or IL_PNG. Returns false, with a
// message on stderr, when DevIL cannot write the file.
bool saveImage(const std::string& path, int width, int height, int channels, const uint8_t* pixels, ILenum fileType);

}  // namespace world_data
