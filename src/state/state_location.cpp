/*
 * Turns a set of paths into the folder and file name for its state; it only builds strings and
 * creates nothing on disk. The folder comes from the environment, with the user database standing
 * in for an unusable HOME, and the name from a readable stem plus a hash of the sorted set.
 */
#include "state/state_location.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const std::size_t kStemLength = 40;

bool isAbsolute(const char* path) { return path && path[0] == '/'; }

// The last name of the path, with anything but letters, digits, '.', '-' and
// '_' turned into '_', so that the file name is safe in any shell and folder.
std::string readableStem(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    // Without a slash, npos + 1 wraps to 0 and the whole string is kept; "/" leaves an empty name,
    // which ends as "root".
    std::string last = trimmed.substr(trimmed.find_last_of('/') + 1);
    std::string stem;
    for (unsigned char c : last) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.';
        stem += plain ? static_cast<char>(c) : '_';
        if (stem.size() == kStemLength) break;
    }
    // No hidden file, and never "." or "..".
    while (!stem.empty() && stem.front() == '.') stem.erase(stem.begin());
    return stem.empty() ? "root" : stem;
}

}  // namespace

std::string stateFolder(const char* xdgStateHome, const char* home) {
    if (isAbsolute(xdgStateHome)) return std::string(xdgStateHome) + "/orrelan-world";
    if (isAbsolute(home)) return std::string(home) + "/.local/state/orrelan-world";
    return "";
}

std::string stateFolderFromEnvironment() {
    const char* home = std::getenv("HOME");
    if (!isAbsolute(home)) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return stateFolder(std::getenv("XDG_STATE_HOME"), home);
}

std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    // Unsigned, so that a byte above 127 is not sign-extended into the high bits of the hash.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string stateFileName(const std::vector<std::string>& absolutePaths) {
    std::vector<std::string> set = absolutePaths;
    std::sort(set.begin(), set.end());
    // std::unique drops only neighbouring repeats, hence the sort first.
    set.erase(std::unique(set.begin(), set.end()), set.end());
    std::string joined;
    // The NUL marks where each path ends: without it {"/a", "/b"} and {"/a/b"} would both hash
    // "/a/b".
    for (const std::string& path : set) joined += path + '\0';  // no path holds a NUL
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a64(joined)));
    std::string stem = set.empty() ? "none" : readableStem(set.front());
    return stem + "-" + hash + ".json";
}
