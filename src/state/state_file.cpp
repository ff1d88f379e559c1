#include "state/state_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "state/arrangement_json.h"

namespace {

const int kMaxLinkHops = 40;  // as the kernel allows

// Gives "/" for "/a", "/a" for "/a/b" and "." for a bare name, so the result is never empty.
std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// Why the file in the state file's place cannot be read, in words a person
// knows; errno's words for the ones that are not ours to describe.
enum class NotReadable { None, Error, NotPlain, Folder, TooLarge };

std::string reasonFor(NotReadable why, int error) {
    switch (why) {
        case NotReadable::NotPlain:
            return "it is not a plain file";
        case NotReadable::Folder:
            return "it is a folder";
        case NotReadable::TooLarge:
            return "it is larger than 64 MiB";
        default:
            return std::strerror(error);
    }
}

// Every folder on the way, private to the user where we make it.
bool makeFolders(const std::string& folder) {
    // Starts at 1 to pass over the root slash: "/a/b" makes "/a", then, with no slash left, the
    // whole "/a/b", and ends there.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

bool writeAll(int fd, const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// Follows symbolic links, as open() would: opened through the link, and
// pointing to a target where the file is read, written and set aside.
NotReadable readWhole(const std::string& path, std::string& text, int& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return NotReadable::Error;
    }
    struct stat info;
    // Only a plain file: a FIFO or a device in its place would block or never end.
    NotReadable why = NotReadable::None;
    if (fstat(fd, &info) != 0) {
        error = errno;
        why = NotReadable::Error;
    } else if (S_ISDIR(info.st_mode)) {
        why = NotReadable::Folder;
    } else if (!S_ISREG(info.st_mode)) {
        why = NotReadable::NotPlain;
    } else if (info.st_size > static_cast<off_t>(kMaxStateFileBytes)) {
        why = NotReadable::TooLarge;
    }
    if (why != NotReadable::None) {
        close(fd);
        return why;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            close(fd);
            return NotReadable::Error;
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kMaxStateFileBytes) {  // grew while being read
            close(fd);
            return NotReadable::TooLarge;
        }
    }
    close(fd);
    return NotReadable::None;
}

// rename() would replace an existing file; these never do.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    // On failure errno is left for moveAside, which tries another name on EEXIST; link() below
    // gives the same code when `to` exists.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a second name, then the first one dropped.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

std::string throughLinks(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info;
        if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
        ssize_t length = readlink(at.c_str(), &target[0], target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return at;
        target.resize(static_cast<std::size_t>(length));
        at = target.front() == '/' ? target : folderOf(at) + "/" + target;
    }
    return at;  // a loop: the write's rename then fails and says so
}

FileWrite writeFileAtomically(const std::string& givenPath, const std::string& text) {
    FileWrite result;
    // Into a link's target, so that the link stays: the new file is made
    // beside the target and renamed over it.
    const std::string path = throughLinks(givenPath);
    std::string folder = folderOf(path);
    if (!makeFolders(folder)) {
        result.problem = failure(folder, errno);
        return result;
    }
    std::string temporary = path + ".new-XXXXXX";
    int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        result.problem = failure(folder, errno);
        return result;
    }
    bool written = writeAll(fd, text) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        result.problem = failure(path, error == 0 ? EIO : error);
        return result;
    }
    // The rename is only durable once the folder's entry is on the disk too.
    if (!syncFolder(folder)) {
        result.problem = failure(folder, errno);
        return result;
    }
    result.ok = true;
    return result;
}

int removeUnfinishedWrites(const std::string& givenPath) {
    const std::string path = throughLinks(givenPath);
    std::string folder = folderOf(path);
    std::string prefix = path.substr(path.find_last_of('/') + 1) + ".new-";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            unlinkat(dirfd(dir), name.c_str(), 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

std::string moveAside(const std::string& givenPath, std::time_t now, const char* why) {
    const std::string path = throughLinks(givenPath);
    char stamp[32];
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + "." + why + "-" + stamp;
    for (int attempt = 1; attempt < 1000; ++attempt) {
        std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (renameWithoutReplacing(path, aside)) return aside;
        if (errno != EEXIST) return "";
    }
    return "";
}

StateRead readStateFile(const std::string& path, std::time_t now, bool setAside) {
    StateRead result;
    std::string text;
    int error = 0;
    NotReadable why = readWhole(path, text, error);
    if (why == NotReadable::Error && error == ENOENT) return result;  // never saved: nothing to restore
    if (why != NotReadable::None) {
        result.status = StateReadStatus::Unreadable;
        result.problem = reasonFor(why, error);
    } else {
        ParsedArrangement parsed = parseArrangement(text);
        if (parsed.ok) {
            result.status = StateReadStatus::Read;
            result.arrangement = std::move(parsed.arrangement);
            result.corrected = std::move(parsed.corrected);
            return result;
        }
        result.status = StateReadStatus::Unreadable;
        result.problem = parsed.problem;
    }
    if (setAside) result.movedTo = moveAside(path, now, "unreadable");
    return result;
}

bool StateLock::acquire(const std::string& statePath) {
    // A flock belongs to the opened file, so without this a second acquire would be refused by the
    // record's own first lock and lose its descriptor.
    release();
    std::string path = statePath + ".lock";
    if (!makeFolders(folderOf(path))) {
        problem = failure(folderOf(path), errno);
        return false;
    }
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        problem = failure(path, errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem = errno == EWOULDBLOCK ? "open elsewhere" : failure(path, errno);
        close(fd);
        fd = -1;
        return false;
    }
    held = true;
    problem.clear();
    return true;
}

// The lock file itself stays: were it deleted, one program could hold the deleted file while
// another locks a new one of the same name. Setting fd to -1 makes a repeated call, as from the
// destructor, harmless.
void StateLock::release() {
    if (fd >= 0) close(fd);  // closing drops the lock
    fd = -1;
    held = false;
}
