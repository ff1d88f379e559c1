// One-colour JPEGs and PNGs of any size for the tests of images too large to load: even
// 30000 x 30000 takes a few MB on disk and is written a row at a time, so making it holds no
// image in memory. Each is written once per build and shared by every test that asks for it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <jpeglib.h>

namespace files {

enum class JpegCoding { Baseline, Progressive };

// The path of the image, written first if this build has none of that size and coding yet.
std::string flatJpeg(int width, int height, JpegCoding coding = JpegCoding::Baseline);
std::string flatPng(int width, int height);

// Writes a JPEG a row at a time: fillRow gets each row's index and its width x components
// samples to fill, components following the colour space (grey 1, CMYK 4, else 3).
// False when the file cannot be made.
bool writeJpegRows(const std::string& path, int width, int height, J_COLOR_SPACE space, int quality,
                   JpegCoding coding, const std::function<void(int y, JSAMPLE* row)>& fillRow);

}  // namespace files
