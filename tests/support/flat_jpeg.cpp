/*
 * Provides one-colour JPEGs of a requested size, each kept on disk under a name made from its size
 * and coding. A file already there is returned as it is; otherwise the image is compressed row by
 * row into a partial file, which then takes the final name.
 */
#include "flat_jpeg.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

namespace files {

namespace {

void writeFlatJpeg(const std::string& path, int width, int height, JpegCoding coding) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the colour space set above, and would overwrite the quality and progressive settings
    // if it came after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    if (coding == JpegCoding::Progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Filled once before compression starts, since all rows are equal; memory use therefore grows
    // with the width but not with the height.
    std::vector<JSAMPLE> row(std::size_t(width) * 3);
    for (std::size_t i = 0; i < row.size(); i += 3) {
        row[i] = 40;
        row[i + 1] = 120;
        row[i + 2] = 200;
    }
    JSAMPROW rows[] = {row.data()};
    while (info.next_scanline < info.image_height) jpeg_write_scanlines(&info, rows, 1);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

}  // namespace

std::string flatJpeg(int width, int height, JpegCoding coding) {
    std::filesystem::create_directories(ORRELAN_TEST_IMAGES);
    std::string path = std::string(ORRELAN_TEST_IMAGES) + "/flat-" + std::to_string(width) + "x" +
                       std::to_string(height) + (coding == JpegCoding::Progressive ? "-progressive" : "") + ".jpg";
    if (std::filesystem::exists(path)) return path;
    // Tests run side by side: each writes its own copy and the first to finish names it.
    std::string partial = path + ".part" + std::to_string(getpid());
    writeFlatJpeg(partial, width, height, coding);
    // Throws if the partial file could not be opened for writing, so a caller gets no path to an
    // image that was never made.
    std::filesystem::rename(partial, path);
    return path;
}

}  // namespace files
