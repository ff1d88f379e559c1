/*
 * Builds a folder of test pictures by writing seeded noise as PPM and having command line tools
 * convert it to the other formats, so those tools must be installed. Everything lands in the
 * current working folder, which the caller chooses beforehand. The polling wait and the chain
 * comparison serve tests that check threaded decoding against decoding alone.
 */
#include "decode_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "test_files.h"

// Under ThreadSanitizer: GLib's mutexes (the file kinds' database, read by every decode) are
// futexes of its own, which the sanitizer cannot see, so it takes their guarded reads for races.
extern "C" const char* __tsan_default_suppressions() { return "race:libglib-2.0.so\nrace:libgio-2.0.so\n"; }

namespace fs = std::filesystem;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The condition runs on the calling thread, and the deadline is looked at only between calls, so a
// condition that blocks can outlast it.
bool waitUntil(const std::function<bool()>& condition) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120); std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        if (condition()) return true;
    return false;
}

void writeNoisePpm(const std::string& path, int width, int height, unsigned seed) {
    std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    unsigned state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            // Red is a ramp plus noise of 0 to 63 and wraps past 255: at x = 1399 of 1400 the ramp
            // is 254, and noise of 63 makes 317, stored as 61.
            bytes += static_cast<char>((x * 255 / width + (state >> 24) / 4) & 0xFF);
            bytes += static_cast<char>((y * 255 / height) & 0xFF);
            bytes += static_cast<char>((state >> 16) & 0xFF);
        }
    files::writeFile(path, bytes);
}

std::vector<std::string> mixedFolder() {
    writeNoisePpm("noise.ppm", 1400, 1000, 1);
    writeNoisePpm("small.ppm", 300, 200, 2);
    // The returned paths keep this order, and the pool test counts on large.jpg being first. The
    // small.ppm and small.png sources stay in the folder but are not listed.
    const struct {
        const char* name;
        const char* command;  // empty: written below
    } made[] = {
        {"large.jpg", "convert noise.ppm -quality 90 large.jpg"},
        {"small.jpg", "convert small.ppm small.jpg"},
        {"photo.png", "convert noise.ppm photo.png"},
        {"photo.webp", "cwebp -q 80 small.ppm -o photo.webp"},
        {"photo.heic", "convert small.ppm small.png && heif-enc -q 80 small.png -o photo.heic"},
        {"photo.bmp", "convert small.ppm photo.bmp"},
        {"photo.gif", "convert small.ppm photo.gif"},
        {"photo.tif", "convert small.ppm photo.tif"},
        {"photo.tga", "convert small.ppm photo.tga"},
        {"noise.ppm", ""},
        {"notes.txt", ""},
        {"broken.jpg", ""},
        {"broken.png", ""},
    };
    files::writeFile("notes.txt", "int main() {\n    return 0;\n}\n");
    files::writeFile("broken.jpg", "a page of notes, not a picture");
    // A true PNG signature with no valid chunk after it, whereas broken.jpg lacks even the
    // signature.
    files::writeFile("broken.png", "\x89PNG\r\n\x1a\n and then nothing that belongs");
    std::vector<std::string> paths;
    for (const auto& file : made) {
        if (*file.command) {
            // A failed conversion fails the test but does not stop the loop, so its path is still
            // returned.
            EXPECT_TRUE(run(file.command)) << file.command;
        }
        paths.push_back(fs::absolute(file.name).string());
    }
    return paths;
}

void expectSameChain(const MipmapChain& pooled, const MipmapChain& alone) {
    EXPECT_EQ(pooled.imageWidth, alone.imageWidth);
    EXPECT_EQ(pooled.imageHeight, alone.imageHeight);
    EXPECT_EQ(pooled.pageCount, alone.pageCount);
    // Ends the comparison on a mismatch, since the loop indexes both chains by the count of one.
    ASSERT_EQ(pooled.levels.size(), alone.levels.size());
    for (std::size_t level = 0; level < alone.levels.size(); ++level) {
        EXPECT_EQ(pooled.levels[level].width, alone.levels[level].width) << "level " << level;
        EXPECT_EQ(pooled.levels[level].height, alone.levels[level].height) << "level " << level;
        // Compared inside EXPECT_TRUE so that a mismatch does not print whole texel arrays.
        EXPECT_TRUE(pooled.levels[level].texels == alone.levels[level].texels) << "level " << level;
    }
}

