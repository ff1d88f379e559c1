#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "assets/image_folder.h"

namespace fs = std::filesystem;

const char* const kStartFolderVariable = "ORRELAN_START_FOLDER";
const char* const kUsage = "Usage: orrelan-world [GLUT option...] [--fresh] [--] [IMAGE-FILE|FOLDER...]";

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The start folder joined with a relative path, without "." parts and doubled
// slashes; ".." stays, since a symbolic link before it decides where it leads.
std::string tidiedAbsolutePath(const std::string& path, const std::string& startFolder) {
    fs::path joined = fs::path(path).is_absolute() ? fs::path(path) : fs::path(startFolder) / path;
    fs::path tidy;
    for (const fs::path& part : joined) {
        if (part == "." || part.empty()) continue;
        tidy /= part;
    }
    return tidy.string();
}

// The path with every link, "." and ".." resolved; empty with errno set
// when it cannot be.
std::string canonicalPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return "";
    std::string canonical = resolved;
    std::free(resolved);
    return canonical;
}

// An entry that is a link is known by the file it leads to.
std::string resolvedEntry(const std::string& entry) {
    std::string canonical = canonicalPath(entry);
    return canonical.empty() ? entry : canonical;
}

void addFolderDocument(const std::string& entry, CommandLine& line) {
    line.documentPaths.push_back(resolvedEntry(entry));
    line.folderFiles.push_back(line.documentPaths.back());
}

// The folder's own document, then its files and the folders in it, in
// natural order: one level down only, so a link can lead nowhere endless.
void addSubFolder(const std::string& entry, CommandLine& line) {
    SubFolder sub{resolvedEntry(entry), {}};
    addFolderDocument(sub.folder, line);
    FolderListing inside = listFolder(sub.folder);  // one that cannot be read stands alone
    std::vector<std::string> entries = inside.paths;
    entries.insert(entries.end(), inside.folders.begin(), inside.folders.end());
    std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        return naturalLess(fs::path(a).filename().string(), fs::path(b).filename().string());
    });
    for (const std::string& file : entries) {
        addFolderDocument(file, line);
        sub.files.push_back(line.documentPaths.back());
    }
    line.subFolders.push_back(sub);
}

// Adds what one path argument stands for, or says why it cannot.
std::string addPath(const std::string& argument, const std::string& startFolder, CommandLine& line) {
    if (argument.empty()) return "no such file or folder: " + quoted(argument);
    if (startFolder.empty() && argument[0] != '/')
        return "cannot find " + quoted(argument) + ": the folder it was started in is gone";
    std::string spelled = tidiedAbsolutePath(argument, startFolder);
    std::string path = canonicalPath(spelled);
    if (path.empty() && (errno == ENOENT || errno == ENOTDIR)) return "no such file or folder: " + quoted(argument);
    if (path.empty()) return "cannot examine " + quoted(argument) + ": " + std::strerror(errno);
    line.spelledPaths.push_back(spelled);
    line.givenPaths.push_back(path);
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return "no such file or folder: " + quoted(argument);
    if (error) return "cannot examine " + quoted(argument) + ": " + error.message();
    if (fs::is_directory(status)) {
        FolderListing folder = listFolder(path);
        if (!folder.error.empty()) return "cannot read the folder " + quoted(argument) + ": " + folder.error;
        if (folder.paths.empty() && folder.folders.empty() && line.emptyFolder.empty()) line.emptyFolder = argument;
        for (const std::string& entry : folder.paths) addFolderDocument(entry, line);
        for (const std::string& entry : folder.folders) addSubFolder(entry, line);
        return "";
    }
    // A pipe or a device would block the image decoder for good.
    if (!fs::is_regular_file(status)) return "not a file or folder: " + quoted(argument);
    line.documentPaths.push_back(path);
    line.namedFiles.push_back(path);
    return "";
}

// Nothing of arguments that cannot be used, but why.
CommandLine refused(const CommandLine& line) {
    CommandLine nothing;
    nothing.error = line.error;
    nothing.fresh = line.fresh;
    return nothing;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, const std::string& startFolder) {
    CommandLine line;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (isOption && argument == "--") {
            optionsEnded = true;
        } else if (isOption && argument == "--fresh") {
            line.fresh = true;
        } else if (isOption) {
            line.error = "unknown option " + quoted(argument);
        } else {
            line.error = addPath(argument, startFolder, line);
        }
        if (!line.understood()) return refused(line);
    }
    // An empty folder among others is no reason to refuse them.
    if (line.documentPaths.empty() && !line.emptyFolder.empty()) {
        line.error = "no files in the folder \"" + line.emptyFolder + "\"";
        return refused(line);
    }
    line.emptyFolder.clear();
    // A file has a document for each time it is named on its own, and one
    // however many folders hold it, at the first places it takes.
    std::map<std::string, std::size_t> allowed, taken;
    for (const std::string& path : line.namedFiles) ++allowed[path];
    std::vector<std::string> kept;
    for (const std::string& path : line.documentPaths)
        if (taken[path]++ < std::max<std::size_t>(allowed[path], 1)) kept.push_back(path);
    line.documentPaths = std::move(kept);
    line.namedFiles.clear();
    // A file that a given folder holds adds nothing to the world: the folder's
    // arrangement is the one it opens.
    std::set<std::string> inFolders(line.folderFiles.begin(), line.folderFiles.end());
    std::vector<std::string> naming;
    for (const std::string& path : line.givenPaths)
        if (!inFolders.count(path)) naming.push_back(path);
    line.givenPaths = std::move(naming);
    line.folderFiles.clear();
    return line;
}

std::string takeStartFolder() {
    const char* named = std::getenv(kStartFolderVariable);
    // Copied before unsetenv, since getenv's pointer leads into the environment. A relative value
    // is ignored as if unset.
    std::string folder = named && named[0] == '/' ? named : "";
    unsetenv(kStartFolderVariable);
    if (!folder.empty()) return folder;
    std::error_code error;
    fs::path current = fs::current_path(error);
    return error ? "" : current.string();  // relative paths then cannot be found
}
