// A photograph-like JPEG made by our own code: smooth sky and hills of
// several octaves of value noise, edges, and fine sensor grain, so that it
// decodes and compresses like a real photograph of the same size.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Writes the image; false when DevIL cannot save it. Another seed gives
// another landscape of the same kind.
bool writePhotoJpeg(const std::string& path, int width, int height, unsigned seed = 0);

// COUNT photographs of that size, made once and kept under
// /tmp/orrelan-photos-WIDTHxHEIGHT/: eight landscapes of distinct noise,
// copied to distinct files. Ends the process when one cannot be written.
std::vector<std::string> photoFiles(int count, int width, int height);

// A run folder whose document image is that photograph: the generated run
// folder's other files linked in, images/doc2.jpg replaced. Removed with
// the record.
struct PhotoRunFolder {
    std::string path;
    PhotoRunFolder(const std::string& worldFolder, int width, int height);
    ~PhotoRunFolder();
    PhotoRunFolder(const PhotoRunFolder&) = delete;
    PhotoRunFolder& operator=(const PhotoRunFolder&) = delete;
};

}  // namespace bench
