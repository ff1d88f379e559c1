// make-icon THEME_FOLDER: writes the program's icon into a hicolor-style tree,
// THEME_FOLDER/<n>x<n>/apps/orrelan-world.png for every size a desktop asks for.
#include "icon.hpp"

#include <IL/il.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Draws the icon afresh for each listed size and saves it in that size's own folder, stopping at
// the first failure. main keeps this work between DevIL's start and shutdown, because the PNG
// writer relies on the library being initialised.
constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

bool writeAll(const std::filesystem::path& theme) {
    for (int size : kSizes) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        std::filesystem::path folder = theme / name / "apps";
        std::error_code error;
        // A folder that already exists leaves error clear, so the tool can run again over the same
        // tree.
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "make-icon: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
            return false;
        }
        if (!icon::writePng(folder / "orrelan-world.png", icon::makeIcon(size))) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icon THEME_FOLDER\n");
        return 2;
    }
    ilInit();
    bool ok = writeAll(argv[1]);
    ilShutDown();
    return ok ? 0 : 1;
}
