// What the package tests share: the built package, a scratch folder that goes with the test,
// the package unpacked into such a folder, and running a command to read what it printed.
// Nothing here installs the package; it is only taken apart.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace package {

// The .deb the test run's first step builds from this build folder.
std::string packageFile();

// A temporary folder, removed with everything in it when the value goes.
struct TempFolder {
    std::string path;  // empty when it could not be made

    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

struct CommandResult {
    bool finished = false;  // ended by itself before the deadline
    int exitCode = -1;      // -1 unless it exited (a signal, or killed at the deadline)
    std::string out, err;
    std::string describe() const;  // exit, and both outputs, for failure messages
};

// Runs `argv` (looked up on the PATH) in `folder` (empty: the current one), no standard input.
CommandResult run(const std::vector<std::string>& argv, const std::string& folder = "",
                  std::chrono::seconds timeout = std::chrono::seconds(120));

// True when the command is on the PATH: the set-up script installs every tool these tests use.
bool haveTool(const std::string& name);

// The package unpacked with dpkg-deb -x into a fresh folder: `root` + "/usr/bin/orrelan-world".
struct ExtractedPackage {
    TempFolder temp;
    std::string root;    // the unpacked file system's root, empty when unpacking failed
    std::string failure; // why it failed

    ExtractedPackage();
};

std::vector<std::string> lines(const std::string& text);
bool contains(const std::string& text, const std::string& part);

}  // namespace package
