// The program's own command line, what GLUT's initialisation leaves of it:
// image files and folders that become the world's documents, and the
// program's options. Read before any window opens.
#pragma once

#include <string>
#include <vector>

// A folder inside a given folder: a collection of its documents, its own
// document (the folder's card) the parent.
struct SubFolder {
    std::string folder;              // canonical
    std::vector<std::string> files;  // canonical, in natural name order: its files and the folders in it
};

struct CommandLine {
    std::vector<std::string> documentPaths;  // canonical, in order; empty: the start-up world as it always was
    std::vector<std::string> givenPaths;     // the path arguments themselves, canonical, but files a given folder holds: they name the kept arrangement
    std::vector<std::string> spelledPaths;   // the same made absolute as spelled, as earlier versions named it by
    bool fresh = false;                      // --fresh: start from the default places, not the kept arrangement
    std::vector<SubFolder> subFolders;       // of the given folders, their documents among documentPaths
    std::vector<std::string> folderFiles;    // while reading: the files the given folders hold
    std::vector<std::string> namedFiles;     // while reading: the files named on their own, as often as named
    std::string emptyFolder;                 // while reading: the first folder argument with nothing in it
    std::string error;                       // why the arguments cannot be used; empty when they can

    bool understood() const { return error.empty(); }
};

// Exit status for arguments the program cannot use.
constexpr int kBadArgumentsStatus = 2;

// The launcher names, in this variable, the folder it was started in before
// it changed to the run folder.
extern const char* const kStartFolderVariable;  // "ORRELAN_START_FOLDER"

// `arguments`: those after the program's name. Relative paths are taken from
// `startFolder` (absolute), then resolved (links, "..", doubled slashes), so
// that every spelling of a file names the one file. Options may stand
// anywhere until "--"; after it every argument is a path. A file given by
// name is taken whatever its kind; a folder gives its files (see
// listFolder), then each folder inside it, in natural order, with that
// folder's files and folders; only when nothing at all is left to show is
// that an error. A file given again, by name or through
// its folder, is one document, at its first place.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, const std::string& startFolder);

// The folder relative paths mean: the launcher's variable when it is set,
// else the working directory. The variable is removed, so that programs
// started from the world (and worlds started from them) do not inherit it.
std::string takeStartFolder();

// The usage line for messages on standard error.
extern const char* const kUsage;
