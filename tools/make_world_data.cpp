// make-world-data RUN_FOLDER: writes the sky box, ground, document page and ship model the
// program loads. Same bytes on every run: all randomness is seeded hashing.
#include "world_data.hpp"

#include <IL/il.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Creates the output folders, then generates each image and the ship model and writes them one at
// a time, giving up at the first failure. main starts DevIL before any image is written and turns
// the result into the exit code.
constexpr int kSkyFaceSize = 512;
constexpr int kGroundSize = 512;
constexpr int kDocumentSize = 256;
constexpr int kJpegQuality = 92;

bool writeAll(const std::filesystem::path& root) {
    std::error_code error;
    std::filesystem::create_directories(root / "images", error);
    // Runs only when the first call succeeded, since a second call would overwrite its error.
    if (!error) std::filesystem::create_directories(root / "Models", error);
    if (error) {
        std::fprintf(stderr, "make-world-data: cannot create folders in %s: %s\n", root.c_str(), error.message().c_str());
        return false;
    }
    const std::filesystem::path images = root / "images";
    for (const world_data::NamedImage& face : world_data::makeSkyFaces(kSkyFaceSize))
        if (!world_data::writeJpeg(images / face.fileName, face.image, kJpegQuality)) return false;
    // The && chain stops at the first failed write, so later files are not attempted, while those
    // already written stay on disk.
    return world_data::writeJpeg(images / "ground.jpg", world_data::makeGround(kGroundSize), kJpegQuality) &&
           world_data::writeJpeg(images / "doc2.jpg", world_data::makeDocument(kDocumentSize), kJpegQuality) &&
           world_data::writeShipObj(root / "Models" / "ship01.obj");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-world-data RUN_FOLDER\n");
        return 2;
    }
    ilInit();
    bool ok = writeAll(argv[1]);
    ilShutDown();
    return ok ? 0 : 1;
}
