// ArrangementKeeper: decides when the arrangement is written. It is shown
// the world's arrangement on a slow timer and compares it with what the file
// holds: nothing the world does can change it unseen, and no code that
// changes the world has to remember to say so. Knows the clock only as the
// milliseconds it is given, so it runs without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "state/arrangement.h"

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

    // From the arrangement the world starts with: opening a world writes nothing.
    void begin(const std::string& path, const Arrangement& start, bool writable);
    bool lookDue(long long nowMs) const;
    // The world as it is at nowMs; writes once it has differed from the file for saveDelayMs.
    KeeperReport observe(const Arrangement& current, long long nowMs);
    // Writes now if the world differs from the file, and waits until it is written (on leaving).
    KeeperReport saveNow(const Arrangement& current);
    KeeperReport write(const Arrangement& current, long long nowMs);
    // What the writer finished since the last look.
    void collect(long long nowMs, KeeperReport& report);
    void finished(const std::string& problem, bool latest, long long nowMs, KeeperReport& report);
};
