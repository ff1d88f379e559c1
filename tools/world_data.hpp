// The pictures and the ship model that make-world-data writes into a run folder.
// Pure generation: only write_image.cpp and ship.cpp write files; nothing here reads any.
#pragma once

#include "world_math.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace world_data {

// Row 0 is the top row of the written file, which is also the row DevIL hands back first on
// loading, i.e. texture row t = 0.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    Image(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
    // `dither` in [0, 1) spreads rounding so smooth gradients do not band.
    void set(int x, int y, Rgb c, float dither = 0.5f);
    Rgb get(int x, int y) const;
};

struct NamedImage {
    std::string fileName;  // e.g. "posX.jpg"
    Image image;
};

std::vector<NamedImage> makeSkyFaces(int size);
Image makeGround(int size);
Image makeDocument(int size);

// Writes the OBJ text of the ship; returns false (with a message on stderr) if the generated
// geometry breaks its own rules (non-planar, non-convex or inward-facing faces).
bool writeShipObj(const std::string& path);

// Writes `image` as a JPEG with DevIL; returns false on failure.
bool writeJpeg(const std::string& path, const Image& image, int quality);

}  // namespace world_data
