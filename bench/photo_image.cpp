/*
 * Draws landscape pictures from seeded noise, saves them as JPEGs and lays them out on disk for
 * benchmarks. A lattice hash feeds interpolated noise, octaves of that noise give each pixel its
 * colour, and DevIL encodes the finished buffer. The picture depends only on its size and seed, so
 * runs are comparable. One user of the writer builds a temporary folder that lasts as long as its
 * object; the other fills a folder that later runs reuse.
 */
#include "photo_image.h"

#include <IL/il.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

namespace {

// Unsigned arithmetic wraps, so negative lattice coordinates are fine and the same cell and seed
// give the same value.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smoothly interpolated lattice noise in [0, 1].
double valueNoise(double x, double y, std::uint32_t seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = x - x0, fy = y - y0;
    // The weight 3f^2 - 2f^3 has zero slope at 0 and 1, so neighbouring cells meet without visible
    // creases.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return (hash(x0 + i, y0 + j, seed) & 0xFFFF) / 65535.0; };
    double top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return top + (bottom - top) * fy;
}

// Dividing by the summed amplitudes keeps the result in [0, 1]: three octaves weigh 0.5 + 0.25 +
// 0.125 = 0.875. The count must be at least 1, or this divides zero by zero.
double octaves(double x, double y, int count, std::uint32_t seed) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < count; ++i) {
        sum += amplitude * valueNoise(x, y, seed + i);
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

unsigned char channel(double v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

bool writePhotoJpeg(const std::string& path, int width, int height, unsigned seed) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    const double scale = 6.0 / width;  // a few hills across the picture
    for (int y = 0; y < height; ++y) {
        double v = static_cast<double>(y) / height;  // 0 at the top row
        for (int x = 0; x < width; ++x) {
            double u = x * scale;
            // The second coordinate is fixed, so the horizon varies by column only. It stays
            // within 0.45 to 0.60, never zero, which the division by it below relies on.
            double horizon = 0.45 + 0.15 * octaves(u * 0.5, 0.0, 4, 7 + seed * 101);
            // One offset from -6 to 6 is shared by the three channels, so grain changes brightness
            // rather than tint.
            double grain = (static_cast<int>(hash(x, y, 99 + seed) & 15) - 7.5) * 0.8;
            double r, g, b;
            if (v < horizon) {  // sky: a gradient with clouds
                double cloud = octaves(u * 1.5, y * scale * 3, 6, 11 + seed * 101);
                // Noise up to 0.55 is clear sky; 0.75 gives 0.2 * 2.2 = 0.44, which adds 66 to
                // red.
                cloud = cloud > 0.55 ? (cloud - 0.55) * 2.2 : 0;
                double t = v / horizon;
                r = 70 + 90 * t + 150 * cloud;
                g = 120 + 80 * t + 130 * cloud;
                b = 210 + 30 * t + 20 * cloud;
            } else {  // land: fields and trees with detail at every scale
                double land = octaves(u * 2, y * scale * 2, 8, 23 + seed * 101);
                double detail = octaves(u * 40, y * scale * 40, 3, 31 + seed * 101);
                double shade = 0.6 + 0.6 * land;
                r = (60 + 80 * detail) * shade;
                g = (90 + 100 * land) * shade;
                b = (40 + 40 * detail) * shade;
            }
            unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = channel(r + grain);
            p[1] = channel(g + grain);
            p[2] = channel(b + grain);
        }
    }
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(width, height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.data());
    // The rows above run from the top: without this DevIL takes the first for
    // the bottom and saves the sky under the land.
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    ilSetInteger(IL_JPG_QUALITY, 92);
    // Without this DevIL refuses to save over an existing file.
    ilEnable(IL_FILE_OVERWRITE);
    bool saved = ilSave(IL_JPG, path.c_str());
    ilDeleteImages(1, &image);
    return saved;
}

PhotoRunFolder::PhotoRunFolder(const std::string& worldFolder, int width, int height) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "orrelan-photo-XXXXXX").string();
    // mkdtemp fills in the X's within the string itself, so the path is taken only afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    fs::create_directories(path + "/images");
    // A relative link target would be resolved from the link's own folder, hence the absolute
    // paths.
    fs::create_directory_symlink(fs::absolute(worldFolder + "/Models"), path + "/Models");
    // The document image must not be linked: writing the photograph would then follow the link and
    // overwrite the world folder's own picture.
    for (const auto& entry : fs::directory_iterator(worldFolder + "/images"))
        if (entry.path().filename() != "doc2.jpg")
            fs::create_symlink(fs::absolute(entry.path()), path + "/images/" + entry.path().filename().string());
    if (!writePhotoJpeg(path + "/images/doc2.jpg", width, height))
        throw std::runtime_error("cannot write the photograph");
}

// Removes the links themselves, not the files they point to.
PhotoRunFolder::~PhotoRunFolder() { std::filesystem::remove_all(path); }

namespace {

namespace fs = std::filesystem;
constexpr unsigned kDistinctPictures = 8;

}  // namespace

std::vector<std::string> photoFiles(int count, int width, int height) {
    const fs::path folder = "/tmp/orrelan-photos-" + std::to_string(width) + "x" + std::to_string(height);
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo-%05d.jpg", i);
        const fs::path file = folder / name;
        // Existing files are reused as they are, so after a change to the drawing the folder must
        // be deleted for it to show.
        if (!fs::exists(file)) {
            // Picture 9 is a copy of seed-1.jpg, since 9 % 8 = 1.
            const fs::path original = folder / ("seed-" + std::to_string(i % kDistinctPictures) + ".jpg");
            if (!fs::exists(original) && !writePhotoJpeg(original, width, height, i % kDistinctPictures)) {
                std::fprintf(stderr, "cannot write %s\n", original.c_str());
                std::exit(1);
            }
            fs::copy_file(original, file);
        }
        files.push_back(file);
    }
    return files;
}

}  // namespace bench
