// RunFolder: a fresh temporary working directory for one test, entered on
// construction and left and removed on destruction. Holds nothing else.
#pragma once

#include <string>

struct RunFolder {
    std::string path;      // absolute
    std::string previous;  // the working directory to return to

    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // Relative to the folder; missing parent directories are created.
    void write(const std::string& relativePath, const std::string& contents) const;
    void makeDirectory(const std::string& relativePath) const;
};

// Enters an existing folder for the life of the record and returns afterwards.
struct WorkingDirectory {
    std::string previous;

    explicit WorkingDirectory(const std::string& path);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
};
