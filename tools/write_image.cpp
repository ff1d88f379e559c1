// DevIL flips rows on save when an image says its origin is lower-left (the default for
// ilTexImage); registering upper-left keeps our row 0 as the file's top row.
#include "world_data.hpp"

#include <IL/il.h>

#include <cstdio>

namespace world_data {

void Image::set(int x, int y, Rgb c, float dither) {
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    const float channels[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        float v = clamp01(channels[i]) * 255.0f + dither;
        p[i] = static_cast<uint8_t>(v >= 255.0f ? 255.0f : v);
    }
}

Rgb Image::get(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

bool writeJpeg(const std::string& path, const Image& image, int quality) {
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    bool ok = ilTexImage(static_cast<ILuint>(image.width), static_cast<ILuint>(image.height), 1, 3, IL_RGB,
                         IL_UNSIGNED_BYTE, const_cast<uint8_t*>(image.rgb.data())) == IL_TRUE;
    if (ok) {
        ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
        ilEnable(IL_FILE_OVERWRITE);
        ilSetInteger(IL_JPG_QUALITY, quality);
        ok = ilSave(IL_JPG, const_cast<ILstring>(path.c_str())) == IL_TRUE;
    }
    if (!ok) std::fprintf(stderr, "make-world-data: cannot write %s (DevIL error 0x%x)\n", path.c_str(), ilGetError());
    ilDeleteImages(1, &id);
    return ok;
}

}  // namespace world_data
