/*
 * Saves icon pixels, alpha included, as PNG through the shared DevIL writer.
 */
#include "icon.hpp"
#include "save_image.hpp"

namespace icon {

bool writePng(const std::string& path, const RgbaImage& image) {
    return world_data::saveImage(path, image.width, image.height, 4, image.rgba.data(), IL_PNG);
}

}  // namespace icon
