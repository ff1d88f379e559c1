/*
 * Lists a folder's visible regular files and subfolders in natural order, and tells by name which
 * files count as images. The listing gathers bare names into two lists, sorts both with the same
 * comparison, then joins each name to the folder's path. That comparison walks two names together,
 * taking digit runs as numbers and other characters with case folded.
 */
#include "assets/image_folder.h"

#include "assets/file_decode.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool hasImageExtension(const std::string& fileName) {
    // The library's own table of extensions (it needs no initialisation), and
    // the kinds our own decoders draw besides.
    return devilKnowsImageName(fileName.c_str()) || hasOwnDecoderExtension(fileName);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// std::tolower is undefined for negative values other than EOF, so bytes above 127 go through
// unsigned char first.
char foldCase(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Compares the digit runs starting at a[i] and b[j] by their numbers, leading
// zeros aside; advances i and j past them. Negative, 0 or positive.
int compareNumbers(const std::string& a, std::size_t& i, const std::string& b, std::size_t& j) {
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && isDigit(a[i + 1])) ++i;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && isDigit(b[j + 1])) ++j;
    std::size_t startA = i, startB = j;
    while (i < a.size() && isDigit(a[i])) ++i;
    while (j < b.size() && isDigit(b[j])) ++j;
    std::size_t lengthA = i - startA, lengthB = j - startB;
    // With leading zeros gone, the longer run is the larger number: 10 beats 9 by length 2 to 1.
    // Nothing is converted, so no run of digits can overflow.
    if (lengthA != lengthB) return lengthA < lengthB ? -1 : 1;
    return a.compare(startA, lengthA, b, startB, lengthB);
}

int compareNatural(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            int numbers = compareNumbers(a, i, b, j);
            // Equal numbers may differ in length: for "007" and "7", i has moved by 3 and j by 1.
            if (numbers != 0) return numbers;
            continue;
        }
        char ca = foldCase(a[i]), cb = foldCase(b[j]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool naturalLess(const std::string& a, const std::string& b) {
    int natural = compareNatural(a, b);
    // "img01" and "img1" tie here, and byte order puts "img01" first.
    if (natural != 0) return natural < 0;
    return a < b;
}

FolderListing listFolder(const std::string& folder) {
    FolderListing found;
    std::error_code error;
    std::vector<std::string> names, folders;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Kept apart from the loop's error, so one entry whose status fails, such as a dangling
        // link, is skipped without ending the scan.
        std::error_code statError;
        fs::file_status status = fs::status(entry.path(), statError);
        if (fs::is_directory(status))
            folders.push_back(name);
        else if (fs::is_regular_file(status))
            names.push_back(name);
    }
    // A failure partway through drops the names gathered so far, leaving both lists empty.
    if (error) {
        found.error = error.message();
        return found;
    }
    std::sort(names.begin(), names.end(), naturalLess);
    std::sort(folders.begin(), folders.end(), naturalLess);
    for (const std::string& name : names) found.paths.push_back((fs::path(folder) / name).string());
    for (const std::string& name : folders) found.folders.push_back((fs::path(folder) / name).string());
    return found;
}
