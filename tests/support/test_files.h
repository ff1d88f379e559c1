// Whole files read and written as bytes, for the tests that prepare run folders and read what
// the program, the tools and the package leave behind.
#pragma once

#include <string>

namespace files {

// The file's bytes; empty when it cannot be read (the callers compare contents, so a missing
// file fails their check rather than the read).
std::string readFile(const std::string& path);
// Replaces the file's contents with `bytes`.
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace files
