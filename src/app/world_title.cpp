/*
 * Builds the window title: the program title alone when there are no documents, otherwise a name
 * or a file count in front of it.
 */
#include "app/world_title.h"

#include <filesystem>

const char* const kProgramTitle = "Orrelan World";

namespace {

// The last part of a path; a trailing separator names the folder before it.
std::string lastPart(const std::string& path) {
    std::filesystem::path parts(path);
    std::string name = parts.filename().string();
    if (name.empty()) name = parts.parent_path().filename().string();
    // "/" yields no name either way, so the path itself is shown.
    return name.empty() ? path : name;
}

}  // namespace

std::string worldTitle(const CommandLine& commandLine) {
    if (commandLine.documentPaths.empty()) return kProgramTitle;
    std::string name = commandLine.givenPaths.size() == 1
                           ? lastPart(commandLine.givenPaths.front())
                           : std::to_string(commandLine.documentPaths.size()) + " files";
    return name + " \xe2\x80\x94 " + kProgramTitle;
}
