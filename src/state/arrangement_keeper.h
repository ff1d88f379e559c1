// ArrangementKeeper: decides when the arrangement is written. On a slow timer
// it looks at the world's mark, and only when that moved captures the
// arrangement and compares it with what the file holds. Knows the clock only as the
// milliseconds it is given, so it runs without a window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "state/arrangement.h"

// What tells, without looking at the world, that it may differ from the last
// look: the scene's change count, the camera's pose (or its flight's target)
// and the bookmarks.
struct WorldMark {
    std::uint64_t changeCount = 0;
    KeptPose camera;
    std::array<KeptBookmark, kKeptBookmarkCount> bookmarks;

    bool operator==(const WorldMark& other) const;
};

struct StateWriter;

struct KeeperReport {
    bool wrote = false;   // a write finished well
    bool failed = false;  // a write failed: the file keeps its last good contents
    std::string message;  // to show and print; empty when there is nothing new to say
    std::string setAside;  // where the file --fresh would have replaced now is
};

struct ArrangementKeeper {
    std::string statePath;
    long long saveDelayMs = 3000;    // the most a crash loses, beside one look
    long long lookIntervalMs = 250;  // how often the world is captured and compared
    bool mayWrite = false;           // this program holds the lock
    // Started with --fresh: the file is moved aside before it is first written over.
    bool setAsideFirst = false;
    StateWriter* writer = nullptr;   // writes on its thread; without one, at once
    // Files removed before this run, written with every arrangement: the
    // arrangements compared hold only this run's deletions, as the list can be long.
    std::shared_ptr<const FileCounts> removedBefore;
    Arrangement saved;               // what the file holds once the writes handed out are made
    bool fileBehind = false;         // the last write failed: the file is not `saved`
    bool unsaved = false;            // the world differs from the file
    long long unsavedSinceMs = 0;    // when it first did, since the last write
    long long lastLookMs = 0;
    bool looked = false;
    std::uint64_t lastSerial = 0;    // the writer's serial of the last write handed to it
    std::string lastProblem;         // a failed write is reported once, until one succeeds
    WorldMark lastMark;              // of the last look at the world
    bool marked = false;
    Arrangement latest;              // the world at the last look that found it differing from the file
    std::uint64_t worldLooks = 0;    // captures of the world asked for by look()

    // From the arrangement the world starts with: opening a world writes nothing.
    void begin(const std::string& path, const Arrangement& start, bool writable);
    bool lookDue(long long nowMs) const;
    // The world as it is at nowMs; writes once it has differed from the file for saveDelayMs.
    KeeperReport observe(const Arrangement& current, long long nowMs);
    // As observe, but the world is captured only when its mark moved since the
    // last look: at rest a look costs a compare of the mark, whatever the world's size.
    KeeperReport look(const WorldMark& mark, const std::function<Arrangement()>& capture, long long nowMs);
    // The world as begun has this mark.
    void markBegun(const WorldMark& mark);
    // Writes now if the world differs from the file, and waits until it is written (on leaving).
    KeeperReport saveNow(const Arrangement& current);
    KeeperReport write(const Arrangement& current, long long nowMs);
    // What the writer finished since the last look.
    void collect(long long nowMs, KeeperReport& report);
    void finished(const std::string& problem, bool latest, long long nowMs, KeeperReport& report);
};
