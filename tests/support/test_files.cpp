/*
 * Moves whole files through standard streams in binary mode, so newlines and embedded zero bytes
 * pass through unchanged.
 */
#include "test_files.h"

#include <fstream>
#include <sstream>

namespace files {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace files
