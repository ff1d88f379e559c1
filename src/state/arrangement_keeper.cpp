#include "state/arrangement_keeper.h"

#include <unistd.h>

#include <ctime>

#include "state/state_file.h"
#include "state/state_writer.h"

bool WorldMark::operator==(const WorldMark& other) const {
    return changeCount == other.changeCount && camera == other.camera && bookmarks == other.bookmarks;
}

void ArrangementKeeper::begin(const std::string& path, const Arrangement& start, bool writable) {
    statePath = path;
    saved = start;
    mayWrite = writable;
    fileBehind = false;
    unsaved = false;
    looked = false;
    marked = false;
    lastProblem.clear();
}

void ArrangementKeeper::markBegun(const WorldMark& mark) {
    lastMark = mark;
    marked = true;
}

KeeperReport ArrangementKeeper::look(const WorldMark& mark, const std::function<Arrangement()>& capture,
                                     long long nowMs) {
    if (!marked || !(mark == lastMark)) {
        lastMark = mark;
        marked = true;
        ++worldLooks;
        return observe(capture(), nowMs);
    }
    // Unchanged since the last look: only what the writer finished, or a
    // write still waiting for its delay (or to be tried again), can be due.
    KeeperReport report;
    collect(nowMs, report);
    looked = true;
    lastLookMs = nowMs;
    if (!unsaved || nowMs - unsavedSinceMs < saveDelayMs) return report;
    KeeperReport written = write(latest, nowMs);
    if (written.message.empty()) written.message = report.message;
    written.wrote = written.wrote || report.wrote;
    return written;
}

bool ArrangementKeeper::lookDue(long long nowMs) const { return !looked || nowMs - lastLookMs >= lookIntervalMs; }

KeeperReport ArrangementKeeper::observe(const Arrangement& current, long long nowMs) {
    KeeperReport report;
    collect(nowMs, report);
    looked = true;
    lastLookMs = nowMs;
    if (!fileBehind && current == saved) {
        unsaved = false;
        return report;
    }
    if (!unsaved) {
        unsaved = true;
        unsavedSinceMs = nowMs;
    }
    latest = current;
    // Counted from the first unsaved change, not the last: a world that keeps
    // changing is still written every few seconds.
    if (nowMs - unsavedSinceMs < saveDelayMs) return report;
    KeeperReport written = write(current, nowMs);
    if (written.message.empty()) written.message = report.message;
    written.wrote = written.wrote || report.wrote;
    return written;
}

KeeperReport ArrangementKeeper::saveNow(const Arrangement& current) {
    KeeperReport report;
    if (writer) writer->waitUntilSettled();  // a write still being made is part of this save
    collect(lastLookMs, report);
    if (!mayWrite || (!fileBehind && current == saved)) return report;
    lastProblem.clear();  // said again on leaving, whatever was shown before
    report = write(current, lastLookMs);
    if (writer) {
        writer->waitUntilSettled();
        collect(lastLookMs, report);
    }
    return report;
}

KeeperReport ArrangementKeeper::write(const Arrangement& current, long long nowMs) {
    KeeperReport report;
    if (!mayWrite) return report;  // said once, when the world opened
    if (setAsideFirst) {
        // What --fresh would write over stays, under a name of its own.
        report.setAside = moveAside(statePath, std::time(nullptr), "before-fresh");
        if (report.setAside.empty() && access(throughLinks(statePath).c_str(), F_OK) == 0) {
            finished(throughLinks(statePath) + ": it could not be set aside before --fresh writes over it", true,
                     nowMs, report);
            return report;
        }
        setAsideFirst = false;
    }
    saved = current;
    unsaved = false;
    fileBehind = false;
    if (writer) {
        lastSerial = writer->hand(statePath, current, removedBefore);
        return report;
    }
    FileWrite written = writeArrangement(statePath, current, removedBefore.get());
    finished(written.ok ? "" : written.problem, true, nowMs, report);
    return report;
}

void ArrangementKeeper::collect(long long nowMs, KeeperReport& report) {
    if (!writer) return;
    for (const StateWrite& done : writer->collect())
        finished(done.result.ok ? "" : done.result.problem, done.serial == lastSerial, nowMs, report);
}

// Only the last write handed out says what the file holds; an earlier one's
// failure is still told.
void ArrangementKeeper::finished(const std::string& problem, bool latest, long long nowMs, KeeperReport& report) {
    if (problem.empty()) {
        if (!latest) return;
        lastProblem.clear();
        report.wrote = true;
        report.failed = false;
        return;
    }
    if (latest) {
        // Tried again after another delay; the file keeps its last good contents.
        fileBehind = true;
        unsaved = true;
        unsavedSinceMs = nowMs;
        report.failed = true;
    }
    if (problem != lastProblem) report.message = "Arrangement not saved: " + problem;
    lastProblem = problem;
}
