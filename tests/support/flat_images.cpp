/*
 * Makes image files for tests, keeping only one row of samples in memory however tall the image
 * is. A request for a flat JPEG or PNG builds a name from its size and coding, and writtenOnce
 * returns the file of that name or has it written under a temporary name and then renamed. The
 * general JPEG writer takes a callback for the row contents, and the flat JPEG is that writer with
 * a callback that repeats one colour.
 */
#include "flat_images.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include <png.h>

namespace files {

namespace {

// The one colour every flat image has.
void fillFlat(unsigned char* row, int width) {
    for (int x = 0; x < width; ++x) {
        row[3 * x] = 40;
        row[3 * x + 1] = 120;
        row[3 * x + 2] = 200;
    }
}

// If the file cannot be opened this returns without a word, and the rename in writtenOnce then
// throws because its source does not exist.
void writeFlatPng(const std::string& path, int width, int height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);  // one colour packs small at any level; this one is fastest
    // Rows go to the compressor unfiltered: a row of one repeated colour already packs well, so
    // filtering would only cost time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    fillFlat(row.data(), width);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// The path of a file written once per build; tests run side by side, so each writes its own
// copy and the first to finish names it.
template <typename Write>
std::string writtenOnce(const std::string& name, Write write) {
    std::filesystem::create_directories(ORRELAN_TEST_IMAGES);
    std::string path = std::string(ORRELAN_TEST_IMAGES) + "/" + name;
    if (std::filesystem::exists(path)) return path;
    // The process id keeps the partial files of parallel test processes apart.
    std::string partial = path + ".part" + std::to_string(getpid());
    write(partial);
    // Renaming only after the write has ended means that the existence check above cannot find a
    // half-written image. If another process got there first, its equal copy is replaced.
    std::filesystem::rename(partial, path);
    return path;
}

std::string sizeName(int width, int height) { return "flat-" + std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

bool writeJpegRows(const std::string& path, int width, int height, J_COLOR_SPACE space, int quality,
                   JpegCoding coding, const std::function<void(int y, JSAMPLE* row)>& fillRow) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const int components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before the compressor is created, since creation can
    // already report errors. The standard handler ends the process on a fatal one.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on the input colour space, so that is set first. They also reset quality
    // and scan layout, so both of those must follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (coding == JpegCoding::Progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * components);
    JSAMPROW rows[] = {row.data()};
    // Writing a row advances next_scanline, which ends the loop. The one buffer is reused, so
    // fillRow must set every sample that should differ from the row before.
    while (info.next_scanline < info.image_height) {
        fillRow(static_cast<int>(info.next_scanline), row.data());
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return true;
}

std::string flatJpeg(int width, int height, JpegCoding coding) {
    std::string name = sizeName(width, height) + (coding == JpegCoding::Progressive ? "-progressive" : "") + ".jpg";
    return writtenOnce(name, [&](const std::string& path) { 
        writeJpegRows(path, width, height, JCS_RGB, 75, coding, [&](int, JSAMPLE* row) { fillFlat(row, width); });
    });
}

std::string flatPng(int width, int height) {
    return writtenOnce(sizeName(width, height) + ".png",
                       [&](const std::string& path) { writeFlatPng(path, width, height); });
}

}  // namespace files
