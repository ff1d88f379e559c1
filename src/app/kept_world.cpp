/*
 * Carries a world's arrangement from one run to the next: finds and locks its state file, applies
 * what was kept to the scene, then hands captures to a keeper that writes them. The calls go open,
 * restore, then keep repeatedly, with saveNow for a save that cannot wait. A set begun flag marks
 * that restore has started the keeper; until then keep and saveNow do nothing. Messages from open
 * are held back until restore, which has a scene to show them in. File identities read in restore
 * go into every later capture, so that renamed files can be found again.
 */
#include "app/kept_world.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <set>

#include "app/folder_collections.h"
#include "camera/camera.h"
#include "input/interaction_controller.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "state/arrangement_capture.h"
#include "state/file_identity.h"
#include "state/state_location.h"
#include "text/screen_text.h"

namespace {

std::string countOf(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The files of the world's documents, each once, in the world's order.
std::vector<std::string> worldFiles(const Scene& scene) {
    std::vector<std::string> files;
    std::set<std::string> seen;
    for (const WorldObject* object : scene.objects)
        if (object->kind == ObjectKind::Document && !object->sourcePath.empty() && seen.insert(object->sourcePath).second)
            files.push_back(object->sourcePath);
    return files;
}

// lstat does not follow a link, so a link whose target is gone still counts as there. A path that
// cannot be examined counts as absent.
bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Earlier versions named the file by the paths as spelled: when only that
// name is there, it becomes the canonical one, read once and kept from then on.
void adoptSpelledName(const std::string& statePath, const std::string& spelledPath) {
    // rename replaces an existing target, so the check on statePath keeps an arrangement already
    // under the canonical name from being overwritten.
    if (spelledPath == statePath || exists(statePath) || !exists(spelledPath)) return;
    if (std::rename(spelledPath.c_str(), statePath.c_str()) != 0)
        std::cerr << "orrelan-world: cannot rename " << spelledPath << " to " << statePath << std::endl;
}

// Two renamed and one gone give "Arrangement restored: 2 files renamed, 1 file has gone". With
// both at zero the result is empty, and restore then shows no notice.
std::string restoredNotice(std::size_t renamed, std::size_t gone) {
    std::string said;
    if (renamed > 0) said = countOf(renamed, "file", "files") + " renamed";
    if (gone > 0) said += (said.empty() ? "" : ", ") + countOf(gone, "file has", "files have") + " gone";
    return said.empty() ? "" : "Arrangement restored: " + said;
}

// In UTF-8 every byte of a character after its first has the top bits 10: for the bytes C3 A9, A9
// masks to 80 and is a continuation, C3 masks to C0 and is not.
bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// A message line: `before`, then the file's name whole (its folder is the
// state folder), shortened in the middle only when the line is too short
// for it, then `after` when there is room for it too.
std::string lineNaming(const std::string& before, const std::string& path, const std::string& after = "") {
    // With no slash in the path, npos + 1 wraps to 0 and the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string line = before + name + after;
    if (line.size() <= kScreenTextLimit) return line;
    // The sizes are unsigned: without this test a `before` longer than the limit would wrap to an
    // enormous room and the name would not be shortened.
    std::size_t room = kScreenTextLimit > before.size() ? kScreenTextLimit - before.size() : 0;
    return before + shortenedInMiddle(name, room);
}

// "documents[3].x, camera.y" and how many more.
std::string correctedFields(const std::vector<std::string>& fields) {
    const std::size_t named = 3;
    std::string text;
    for (std::size_t i = 0; i < fields.size() && i < named; ++i) text += (i ? ", " : "") + fields[i];
    if (fields.size() > named) text += " and " + std::to_string(fields.size() - named) + " more";
    return text;
}

}  // namespace

// Counts from the first call, which therefore reads about 0. The steady clock keeps intervals
// right when the system's time is set.
long long keeperClockMs() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

std::string shortenedInMiddle(const std::string& text, std::size_t room) {
    const std::string gap = "...";
    if (text.size() <= room) return text;
    if (room <= gap.size()) return gap.substr(0, room);
    // Twelve bytes "abcdefghijkl" with room 8 leave 5 for text: head 2, tail 3, giving "ab...jkl".
    // The loops below move both cuts outward past a split character, so the result may be shorter
    // than room but never longer.
    std::size_t head = (room - gap.size()) / 2;
    std::size_t tail = room - gap.size() - head;
    while (head > 0 && continuesCharacter(text[head])) --head;
    std::size_t from = text.size() - tail;
    while (from < text.size() && continuesCharacter(text[from])) ++from;
    return text.substr(0, head) + gap + text.substr(from);
}

void KeptWorld::open(const std::vector<std::string>& namingPaths, const std::vector<std::string>& spelledPaths,
                     bool startFresh) {
    fresh = startFresh;
    std::string folder = stateFolderFromEnvironment();
    // statePath stays empty here, so restore reads nothing and leaves begun false. The folders
    // still get their collections.
    if (folder.empty()) {
        notice("Arrangement not kept: no home folder to keep it in");
        return;
    }
    statePath = folder + "/" + stateFileName(namingPaths);
    // Without the lock statePath stays set, so the arrangement is still read and shown. The steps
    // in the else branch alter files in the state folder and so need the lock.
    if (!lock.acquire(statePath))
        notice(lock.problem == "open elsewhere" ? "Arrangement open elsewhere: changes here are not saved"
                                                : "Arrangement not saved: " + lock.problem);
    else {
        removeUnfinishedWrites(statePath);
        adoptSpelledName(statePath, folder + "/" + stateFileName(spelledPaths));
    }
    keeper.writer = &writer;
}

void KeptWorld::restore(Scene& scene, Camera& camera, InteractionController& controller,
                        const std::vector<SubFolder>& subFolders) {
    if (begun) return;
    FileCounts removed;  // none when started fresh: every file comes back
    std::vector<std::string> files = worldFiles(scene);
    FileIdentities kept;  // what the file knew of them
    if (!statePath.empty() && !fresh) {
        StateRead read = readStateFile(statePath, std::time(nullptr), lock.held);
        if (read.status == StateReadStatus::Unreadable && read.movedTo.empty())
            notice("Arrangement unreadable (" + read.problem + ")");
        else if (read.status == StateReadStatus::Unreadable)
            notice("Arrangement unreadable (" + read.problem + "), set aside as " + read.movedTo,
                   lineNaming("Arrangement unreadable, set aside as ", read.movedTo, " (" + read.problem + ")"));
        if (read.status == StateReadStatus::Read) {
            kept = read.arrangement.identities;
            // The files' present identities are needed before renames can be followed, and renames
            // are followed before the restore, which looks for documents by the names files have
            // now.
            identities = identifyFiles(files, kept);
            std::size_t renamed = followRenames(read.arrangement, files, identities);
            RestoreReport report = restoreArrangement(
                read.arrangement, scene, camera,
                [&controller](float x, float y, float z) { return controller.newDocument(x, y, z); });
            controller.collections.insert(controller.collections.end(), report.collections.begin(),
                                          report.collections.end());
            controller.showKeptPages();
            // Moved out only after restoreArrangement has used the arrangement. The emplace below
            // does not replace an identity just taken from the file itself.
            removed = std::move(read.arrangement.removed);
            // A deletion outlives its file: so does what finds the file again.
            for (const auto& [file, identity] : read.arrangement.identities) identities.emplace(file, identity);
            std::string restored = restoredNotice(renamed, report.gone);
            if (!restored.empty()) notice(restored);
            if (!read.corrected.empty())
                notice("Arrangement restored, out of range and corrected: " + correctedFields(read.corrected));
        }
    }
    // Runs whether or not an arrangement was read, and before the first capture, so that the
    // keeper starts from a world that already has these collections.
    collectSubFolders(subFolders, scene, controller.collections);
    if (!statePath.empty()) {
        // Still empty when no arrangement was read, as on a fresh start; `kept` is then empty too.
        if (identities.empty()) identities = identifyFiles(files, kept);
        // What was removed before stays removed and is handed to every write
        // as it is: each look counts only what this run deleted.
        begunWith = documentsPerFile(scene);
        // Must come before `removed` is moved into the keeper and before the capture below, which
        // adds removedIdentities to what it returns.
        for (const auto& [file, count] : removed) {
            auto found = identities.find(file);
            if (found != identities.end()) removedIdentities.emplace(file, found->second);
        }
        keeper.removedBefore = std::make_shared<const FileCounts>(std::move(removed));
        keeper.begin(statePath, capture(scene, camera), lock.held);
        keeper.markBegun(worldMarkOf(scene, camera));
        // A fresh start skipped reading the old file, so the keeper is told to set it aside first;
        // keep and saveNow report the name it was given.
        keeper.setAsideFirst = fresh;
        begun = true;
    }
    // The lock, then what was read, on one line; said whole on standard error.
    std::string shown;
    for (std::size_t i = 0; i < notices.size(); ++i) {
        std::cerr << "orrelan-world: " << notices[i] << std::endl;
        shown += (shown.empty() ? "" : "; ") + noticeLines[i];
    }
    if (!shown.empty()) scene.setHudLine(shown, kArrangementNoticeLine);
}

// Returns true when a line on screen changed. The capture is passed as a function, so the keeper
// can compare the cheaper mark first and ask for the full capture only if it wants one.
bool KeptWorld::keep(Scene& scene, const Camera& camera, long long nowMs) {
    if (!begun || !keeper.lookDue(nowMs)) return false;
    KeeperReport report = keeper.look(
        worldMarkOf(scene, camera), [&] { return capture(scene, camera); }, nowMs);
    bool changedLine = false;
    if (!report.setAside.empty()) {
        std::cerr << "orrelan-world: Arrangement before --fresh set aside as " << report.setAside << std::endl;
        scene.setHudLine(lineNaming("Arrangement before --fresh set aside as ", report.setAside),
                         kArrangementNoticeLine);
        changedLine = true;
    }
    // A failure message returns before the recovery test, so failureShown stays set until a later
    // look reports a write; only then is the line emptied.
    if (!report.message.empty()) {
        tell(scene, kArrangementSaveLine, report.message);
        failureShown = true;
        return true;
    }
    if (report.wrote && failureShown) {
        tell(scene, kArrangementSaveLine, "");  // saved again: the failure no longer holds
        failureShown = false;
        return true;
    }
    return changedLine;
}

// True when nothing was begun, since there is then nothing to lose. It does not ask lookDue, and
// it reports on standard error alone, leaving the scene's lines as they are.
bool KeptWorld::saveNow(Scene& scene, const Camera& camera) {
    if (!begun) return true;
    KeeperReport report = keeper.saveNow(capture(scene, camera));
    if (!report.setAside.empty())
        std::cerr << "orrelan-world: Arrangement before --fresh set aside as " << report.setAside << std::endl;
    if (report.failed)
        std::cerr << "orrelan-world: " << (report.message.empty() ? "Arrangement not saved" : report.message)
                  << std::endl;
    return !report.failed;
}

// Both lists grow together because restore pairs them by index: the full text for standard error,
// the shorter line for the screen.
void KeptWorld::notice(const std::string& text, const std::string& line) {
    notices.push_back(text);
    noticeLines.push_back(line.empty() ? text : line);
}

void KeptWorld::tell(Scene& scene, int line, const std::string& text) {
    scene.setHudLine(text, line);
    if (!text.empty()) std::cerr << "orrelan-world: " << text << std::endl;
}

// The first capture in restore and those in keep and saveNow all come through here, so begunWith
// and removedIdentities must be filled before the first call. begunWith gives the document counts
// at the start, against which this run's deletions are told.
Arrangement KeptWorld::capture(const Scene& scene, const Camera& camera) const {
    Arrangement arrangement = captureArrangement(scene, camera, begunWith);
    arrangement.identities = identitiesNamed(arrangement, identities);
    // The files deleted in earlier runs are written from the keeper's list: so is what finds them again.
    arrangement.identities.insert(removedIdentities.begin(), removedIdentities.end());
    return arrangement;
}
