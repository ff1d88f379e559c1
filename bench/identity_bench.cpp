// What finding renamed files costs at opening, for 1,000 photograph-sized
// files: the first opening, which reads the ends of every file for its
// digest, and an opening after 1,000 renames, beside a later opening that
// only examines each file (its kept digest taken as it was).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "benchmarks.h"
#include "paired.h"
#include "state/file_identity.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

const int kFiles = 1000;
const std::size_t kFileSize = 1500 * 1024;  // a 1920 x 1080 JPEG photograph

// Owns a temporary folder of files from construction to destruction. paths[i] and renamed[i] are
// two names for the same file, which carries only one of them at a time.
struct Files {
    std::string folder;
    std::vector<std::string> paths, renamed;
    Files() {
        // mkdtemp writes the folder's final name over the X's in place, so it needs a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "orrelan-identity-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        std::string bytes(kFileSize, 'x');
        for (int i = 0; i < kFiles; ++i) {
            // The number is split over the first and last byte, so files of equal size still
            // differ at their ends: file 300 gets 44 and 1. This keeps up to 65,536 files
            // distinct.
            bytes[0] = static_cast<char>(i);
            bytes[kFileSize - 1] = static_cast<char>(i >> 8);
            paths.push_back(folder + "/photo" + std::to_string(i) + ".jpg");
            renamed.push_back(folder + "/renamed " + std::to_string(i) + ".jpg");
            std::ofstream(paths.back(), std::ios::binary) << bytes;
        }
    }
    ~Files() {
        // With an error code remove_all reports failure without throwing a filesystem error out of
        // the destructor.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void renameAll(const std::vector<std::string>& from, const std::vector<std::string>& to) {
        for (int i = 0; i < kFiles; ++i) fs::rename(from[i], to[i]);
    }
};

}  // namespace

void benchIdentity(const Options& options) {
    Files files;
    FileIdentities kept = identifyFiles(files.paths, {});
    Arrangement arrangement;
    // One document for each file, so following the renames should count exactly kFiles.
    for (const std::string& path : files.paths) {
        KeptDocument document;
        document.file = path;
        arrangement.documents.push_back(document);
    }
    arrangement.identities = kept;

    Sampler first = [&] { return secondsFor([&] { identifyFiles(files.paths, {}); }); };
    Sampler again = [&] { return secondsFor([&] { identifyFiles(files.paths, kept); }); };
    // Renaming and copying stay outside the timing. followRenames works on the copy, so the
    // arrangement keeps the old paths for the next round.
    Sampler afterRenames = [&] {
        files.renameAll(files.paths, files.renamed);
        Arrangement copy = arrangement;
        double seconds = secondsFor([&] {
            FileIdentities now = identifyFiles(files.renamed, copy.identities);
            // A wrong count is only reported; the sample still enters the results.
            if (followRenames(copy, files.renamed, now) != kFiles) std::fprintf(stderr, "a rename was not followed\n");
        });
        // The samplers take turns, and the other two look for the files under their first names.
        files.renameAll(files.renamed, files.paths);
        return seconds;
    };
    printHeading("Identities of 1,000 files of 1.5 MB at opening (page cache warm)");
    auto s = measureInterleaved(options.repetitions, {first, again, afterRenames});
    printPaired(pairOf("first opening: every digest", "later opening: examined only", s[0], s[1]), kMilliseconds);
    printPaired(pairOf("after 1,000 renames: digests and matching", "first opening: every digest", s[2], s[0]),
                kMilliseconds);
}

}  // namespace bench
