// The state file on disk: written whole or not at all, read back strictly,
// set aside (never deleted, never overwritten) when it cannot be trusted,
// and guarded by a lock so that two programs never both write it.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "state/arrangement.h"

// The largest state file read, and so the largest written: a few kilobytes
// per hundred documents, so anything far larger is not one of ours.
constexpr std::size_t kMaxStateFileBytes = std::size_t(64) << 20;

struct FileWrite {
    bool ok = false;
    std::string problem;  // "<path>: <reason>" when not ok
};

// Where a symbolic link at `path` leads, through every link on the way;
// `path` itself when it is none. A relative target is taken from the link's folder.
std::string throughLinks(const std::string& path);

// Writes `text` to a new file in the same folder, flushes it to the disk,
// renames it over `path` and flushes the folder, making the folder (0700)
// when it is missing. A link at `path` stays: its target is replaced. On any
// failure the old file is left as it was and the new one removed.
FileWrite writeFileAtomically(const std::string& path, const std::string& text);

// Removes the temporary files of writes that a crash cut short beside
// `path` ("<path>.new-XXXXXX"); only for the holder of the lock, whose own
// writes are the only ones. The number removed.
int removeUnfinishedWrites(const std::string& path);

enum class StateReadStatus { Missing, Read, Unreadable };

struct StateRead {
    StateReadStatus status = StateReadStatus::Missing;
    Arrangement arrangement;  // when Read
    std::vector<std::string> corrected;  // when Read: the fields held to their range
    std::string problem;      // when Unreadable: what is wrong with it
    std::string movedTo;      // when Unreadable: where it now is; empty if it could not be moved
};

// Reads and checks the file; one that cannot be used is moved aside (see
// moveAside) so that the next save does not destroy it, unless `setAside` is
// false (a program that may not write leaves it to the one that may).
StateRead readStateFile(const std::string& path, std::time_t now, bool setAside = true);

// Renames `path` (a link's target) to "<path>.<why>-YYYYMMDD-HHMMSS" (local
// time), adding "-2", "-3"... when that exists; never replaces a file. The
// new path, or empty when the rename failed.
std::string moveAside(const std::string& path, std::time_t now, const char* why);

// An exclusive lock on "<state file>.lock", held while the record lives.
struct StateLock {
    int fd = -1;
    bool held = false;
    std::string problem;  // why it is not held, for the message

    // Takes the lock without waiting: false when another program holds it.
    bool acquire(const std::string& statePath);
    void release();
    ~StateLock() { release(); }
};
