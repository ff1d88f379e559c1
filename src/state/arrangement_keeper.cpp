#include "state/arrangement_keeper.h"

#include "state/arrangement_json.h"
#include "state/state_file.h"

bool WorldMark::operator==(const WorldMark& other) const {
    return changeCount == other.changeCount && camera == other.camera && bookmarks == other.bookmarks;
}

void ArrangementKeeper::begin(const std::string& path, const Arrangement& start, bool writable) {
    statePath = path;
    saved = start;
    mayWrite = writable;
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
    // Unchanged since the last look: only a write still waiting for its delay can be due.
    looked = true;
    lastLookMs = nowMs;
    if (!unsaved || nowMs - unsavedSinceMs < saveDelayMs) return {};
    return write(latest, nowMs);
}

bool ArrangementKeeper::lookDue(long long nowMs) const { return !looked || nowMs - lastLookMs >= lookIntervalMs; }

KeeperReport ArrangementKeeper::observe(const Arrangement& current, long long nowMs) {
    looked = true;
    lastLookMs = nowMs;
    if (current == saved) {
        unsaved = false;
        return {};
    }
    if (!unsaved) {
        unsaved = true;
        unsavedSinceMs = nowMs;
    }
    latest = current;
    // Counted from the first unsaved change, not the last: a world that keeps
    // changing is still written every few seconds.
    if (nowMs - unsavedSinceMs < saveDelayMs) return {};
    return write(current, nowMs);
}

KeeperReport ArrangementKeeper::saveNow(const Arrangement& current) {
    if (current == saved) return {};
    return write(current, lastLookMs);
}

KeeperReport ArrangementKeeper::write(const Arrangement& current, long long nowMs) {
    KeeperReport report;
    if (!mayWrite) return report;  // said once, when the world opened
    FileWrite written = writeFileAtomically(statePath, arrangementToJson(current));
    if (written.ok) {
        saved = current;
        unsaved = false;
        lastProblem.clear();
        report.wrote = true;
        return report;
    }
    // Tried again after another delay; the file keeps its last good contents.
    unsaved = true;
    unsavedSinceMs = nowMs;
    if (written.problem != lastProblem) report.message = "Arrangement not saved: " + written.problem;
    lastProblem = written.problem;
    return report;
}
