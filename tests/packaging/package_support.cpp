/*
 * Runs commands and unpacks the built package for the packaging tests. The function run() does the
 * central work: it sends a child's output to two files in a TempFolder, waits for the child, and
 * reads the files back before the folder is removed. ExtractedPackage unpacks through it and
 * leaves either root or failure set, so callers check root before they use it.
 */
#include "package_support.h"

#include "child_process.h"
#include "test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace package {

std::string packageFile() { return ORRELAN_PACKAGE_FILE; }

TempFolder::TempFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/orrelan-package-XXXXXX";
    // mkdtemp writes the real name over the X characters, so pattern then holds the folder's path.
    if (mkdtemp(pattern.data())) path = pattern;
}

TempFolder::~TempFolder() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

std::string CommandResult::describe() const {
    std::string status = !finished ? "did not finish" : "exit code " + std::to_string(exitCode);
    return status + "\n--- stdout ---\n" + out + "\n--- stderr ---\n" + err;
}

CommandResult run(const std::vector<std::string>& argv, const std::string& folder, std::chrono::seconds timeout) {
    TempFolder outputs;
    CommandResult result;
    if (outputs.path.empty()) {
        result.err = "no temporary folder for the output";
        return result;
    }
    e2e::SpawnOptions options;
    options.workingDirectory = folder;
    options.stdoutPath = outputs.path + "/out";
    options.stderrPath = outputs.path + "/err";
    e2e::ChildProcess child;
    child.start(argv, options);
    result.finished = child.waitForExit(timeout);
    if (!result.finished) child.stop();
    // A child ended by a signal counts as finished but keeps the exit code -1.
    if (result.finished && child.status.exited) result.exitCode = child.status.code;
    result.out = files::readFile(options.stdoutPath);
    result.err = files::readFile(options.stderrPath);
    return result;
}

bool haveTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    // Empty PATH entries are skipped, not taken as the current folder.
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

ExtractedPackage::ExtractedPackage() {
    if (temp.path.empty()) {
        failure = "no temporary folder";
        return;
    }
    if (!std::filesystem::is_regular_file(packageFile())) {
        failure = "no package at " + packageFile() + " (the package-builds test makes it)";
        return;
    }
    std::string into = temp.path + "/root";
    CommandResult unpacked = run({"dpkg-deb", "-x", packageFile(), into});
    if (unpacked.exitCode != 0) {
        failure = "dpkg-deb -x: " + unpacked.describe();
        return;
    }
    // Set only after dpkg-deb has succeeded, so a partly unpacked folder is not offered to the
    // tests.
    root = into;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) result.push_back(line);
    return result;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace package
