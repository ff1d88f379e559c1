// DevIL flips rows on save when an image says its origin is lower-left (the default for
// ilTexImage); registering upper-left keeps our row 0 as the file's top row.
#include "save_image.hpp"
#include "world_data.hpp"

#include <cstdio>

namespace world_data {

void Image::set(int x, int y, Rgb c, float dither) {
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    const float channels[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        // Adding `dither` before the truncating cast picks the rounding: 127.5 becomes 127 with
        // 0.2 but 128 with 0.7, and the default 0.5 rounds to nearest.
        float v = clamp01(channels[i]) * 255.0f + dither;
        // With `dither` just under 1, 255 + `dither` can round up to 256 in float, which a byte
        // cannot hold.
        p[i] = static_cast<uint8_t>(v >= 255.0f ? 255.0f : v);
    }
}

Rgb Image::get(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

bool saveImage(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
               ILenum fileType) {
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    // Any count other than 4 is described as RGB, so `pixels` must then hold three tightly packed
    // bytes per pixel.
    ILenum format = channels == 4 ? IL_RGBA : IL_RGB;
    bool ok = ilTexImage(static_cast<ILuint>(width), static_cast<ILuint>(height), 1, static_cast<ILubyte>(channels),
                         format, IL_UNSIGNED_BYTE, const_cast<uint8_t*>(pixels)) == IL_TRUE;
    if (ok) {
        ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
        // Without this DevIL refuses to replace an existing file.
        ilEnable(IL_FILE_OVERWRITE);
        ok = ilSave(fileType, const_cast<ILstring>(path.c_str())) == IL_TRUE;
    }
    if (!ok) std::fprintf(stderr, "cannot write %s (DevIL error 0x%x)\n", path.c_str(), ilGetError());
    ilDeleteImages(1, &id);
    return ok;
}

bool writeJpeg(const std::string& path, const Image& image, int quality) {
    // Quality is DevIL state rather than an ilSave argument, so it must be set before saving.
    ilSetInteger(IL_JPG_QUALITY, quality);
    return saveImage(path, image.width, image.height, 3, image.rgb.data(), IL_JPG);
}

}  // namespace world_data
