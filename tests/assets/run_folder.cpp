/*
 * Gives a test a working directory of its own and takes the process back afterwards. Both records
 * note the current directory before entering the new one, and their destructors return to it, so
 * nested ones must end in reverse order. The directory belongs to the whole process, not to a
 * thread.
 */
#include "run_folder.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

std::string currentDirectory() { return std::filesystem::current_path().string(); }

bool enter(const std::string& path) { return chdir(path.c_str()) == 0; }

void enterOrThrow(const std::string& path) {
    if (!enter(path)) throw std::runtime_error("cannot enter " + path);
}

// Destructors must not throw; a failed return is only reported.
void leaveFor(const std::string& path) {
    if (!enter(path)) std::perror(path.c_str());
}

}  // namespace

RunFolder::RunFolder() : previous(currentDirectory()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orrelan-assets-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    enterOrThrow(path);
}

RunFolder::~RunFolder() {
    // Leaves first, so the process does not stand in a folder being removed.
    leaveFor(previous);
    std::filesystem::remove_all(path);
}

void RunFolder::write(const std::string& relativePath, const std::string& contents) const {
    std::filesystem::path file = std::filesystem::path(path) / relativePath;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode writes line ends and zero bytes unchanged.
    std::ofstream out(file, std::ios::binary);
    out << contents;
}

void RunFolder::makeDirectory(const std::string& relativePath) const {
    std::filesystem::create_directories(std::filesystem::path(path) / relativePath);
}

WorkingDirectory::WorkingDirectory(const std::string& path) : previous(currentDirectory()) { enterOrThrow(path); }

WorkingDirectory::~WorkingDirectory() { leaveFor(previous); }
