// As for the JPEGs: registering an upper-left origin keeps row 0 as the file's top row.
#include "icon.hpp"

#include <IL/il.h>

#include <cstdio>

namespace icon {

bool writePng(const std::string& path, const RgbaImage& image) {
    ILuint id = 0;
    ilGenImages(1, &id);
    ilBindImage(id);
    bool ok = ilTexImage(static_cast<ILuint>(image.width), static_cast<ILuint>(image.height), 1, 4, IL_RGBA,
                         IL_UNSIGNED_BYTE, const_cast<uint8_t*>(image.rgba.data())) == IL_TRUE;
    if (ok) {
        ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
        ilEnable(IL_FILE_OVERWRITE);
        ok = ilSave(IL_PNG, const_cast<ILstring>(path.c_str())) == IL_TRUE;
    }
    if (!ok) std::fprintf(stderr, "make-icon: cannot write %s (DevIL error 0x%x)\n", path.c_str(), ilGetError());
    ilDeleteImages(1, &id);
    return ok;
}

}  // namespace icon
