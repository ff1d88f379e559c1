#include "app/kept_world.h"

#include <sys/stat.h>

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

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Earlier versions named the file by the paths as spelled: when only that
// name is there, it becomes the canonical one, read once and kept from then on.
void adoptSpelledName(const std::string& statePath, const std::string& spelledPath) {
    if (spelledPath == statePath || exists(statePath) || !exists(spelledPath)) return;
    if (std::rename(spelledPath.c_str(), statePath.c_str()) != 0)
        std::cerr << "orrelan-world: cannot rename " << spelledPath << " to " << statePath << std::endl;
}

std::string restoredNotice(std::size_t renamed, std::size_t gone) {
    std::string said;
    if (renamed > 0) said = countOf(renamed, "file", "files") + " renamed";
    if (gone > 0) said += (said.empty() ? "" : ", ") + countOf(gone, "file has", "files have") + " gone";
    return said.empty() ? "" : "Arrangement restored: " + said;
}

}  // namespace

void KeptWorld::open(const std::vector<std::string>& namingPaths, const std::vector<std::string>& spelledPaths,
                     bool startFresh) {
    fresh = startFresh;
    std::string folder = stateFolderFromEnvironment();
    if (folder.empty()) {
        notices.push_back("Arrangement not kept: no home folder to keep it in");
        return;
    }
    statePath = folder + "/" + stateFileName(namingPaths);
    if (!lock.acquire(statePath))
        notices.push_back(lock.problem == "open elsewhere"
                              ? "Arrangement open elsewhere: changes here are not saved"
                              : "Arrangement not saved: " + lock.problem);
    else {
        removeUnfinishedWrites(statePath);
        adoptSpelledName(statePath, folder + "/" + stateFileName(spelledPaths));
    }
}

void KeptWorld::restore(Scene& scene, Camera& camera, InteractionController& controller,
                        const std::vector<SubFolder>& subFolders) {
    if (begun) return;
    FileCounts removed;  // none when started fresh: every file comes back
    std::vector<std::string> files = worldFiles(scene);
    FileIdentities kept;  // what the file knew of them
    if (!statePath.empty() && !fresh) {
        StateRead read = readStateFile(statePath, std::time(nullptr), lock.held);
        if (read.status == StateReadStatus::Unreadable)
            notices.push_back("Arrangement unreadable (" + read.problem + ")" +
                              (read.movedTo.empty() ? "" : ", set aside as " + read.movedTo));
        if (read.status == StateReadStatus::Read) {
            kept = read.arrangement.identities;
            identities = identifyFiles(files, kept);
            std::size_t renamed = followRenames(read.arrangement, files, identities);
            RestoreReport report = restoreArrangement(
                read.arrangement, scene, camera,
                [&controller](float x, float y, float z) { return controller.newDocument(x, y, z); });
            controller.collections.insert(controller.collections.end(), report.collections.begin(),
                                          report.collections.end());
            removed = read.arrangement.removed;
            // A deletion outlives its file: so does what finds the file again.
            for (const auto& [file, identity] : read.arrangement.identities) identities.emplace(file, identity);
            std::string notice = restoredNotice(renamed, report.gone);
            if (!notice.empty()) notices.push_back(notice);
        }
    }
    collectSubFolders(subFolders, scene, controller.collections);
    if (!statePath.empty()) {
        if (identities.empty()) identities = identifyFiles(files, kept);
        begunWith = filesBegunWith(scene, removed);
        keeper.begin(statePath, capture(scene, camera), lock.held);
        keeper.markBegun(worldMarkOf(scene, camera));
        begun = true;
    }
    // At most two (the lock, then what was read), on one line.
    std::string shown;
    for (const std::string& notice : notices) {
        std::cerr << "orrelan-world: " << notice << std::endl;
        shown += (shown.empty() ? "" : "; ") + notice;
    }
    if (!shown.empty()) scene.setHudLine(shown, kArrangementNoticeLine);
}

bool KeptWorld::keep(Scene& scene, const Camera& camera, long long nowMs) {
    if (!begun || !keeper.lookDue(nowMs)) return false;
    KeeperReport report = keeper.look(
        worldMarkOf(scene, camera), [&] { return capture(scene, camera); }, nowMs);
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
    return false;
}

bool KeptWorld::saveNow(Scene& scene, const Camera& camera) {
    if (!begun) return true;
    Arrangement current = capture(scene, camera);
    keeper.saveNow(current);
    // A failure said before in the world is said again: this is the last chance to read it.
    const bool failed = keeper.mayWrite && !(current == keeper.saved);
    if (failed) std::cerr << "orrelan-world: Arrangement not saved: " << keeper.lastProblem << std::endl;
    return !failed;
}

void KeptWorld::tell(Scene& scene, int line, const std::string& text) {
    scene.setHudLine(text, line);
    if (!text.empty()) std::cerr << "orrelan-world: " << text << std::endl;
}

Arrangement KeptWorld::capture(const Scene& scene, const Camera& camera) const {
    Arrangement arrangement = captureArrangement(scene, camera, begunWith);
    arrangement.identities = identitiesNamed(arrangement, identities);
    return arrangement;
}
