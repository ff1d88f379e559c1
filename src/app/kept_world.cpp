#include "app/kept_world.h"

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "app/callbacks.h"
#include "app/world_app.h"
#include "camera/camera.h"
#include "input/interaction_controller.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "state/arrangement_capture.h"
#include "state/state_location.h"

namespace {

// Escape, "Exit" and a lost X server all end the process through exit():
// the last changes are written on the way out, whoever called it.
void saveAtExit() {
    if (theApp && theApp->kept && theApp->scene && theApp->camera) theApp->kept->saveNow(*theApp->scene, *theApp->camera);
}

std::string countOf(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void KeptWorld::open(const std::vector<std::string>& namingPaths, bool startFresh) {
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
    else
        removeUnfinishedWrites(statePath);
    std::atexit(saveAtExit);
}

void KeptWorld::restore(Scene& scene, Camera& camera, InteractionController& controller) {
    if (begun) return;
    FileCounts removed;  // none when started fresh: every file comes back
    if (!statePath.empty() && !fresh) {
        StateRead read = readStateFile(statePath, std::time(nullptr), lock.held);
        if (read.status == StateReadStatus::Unreadable)
            notices.push_back("Arrangement unreadable (" + read.problem + ")" +
                              (read.movedTo.empty() ? "" : ", set aside as " + read.movedTo));
        if (read.status == StateReadStatus::Read) {
            RestoreReport report = restoreArrangement(
                read.arrangement, scene, camera,
                [&controller](float x, float y, float z) { return controller.newDocument(x, y, z); });
            controller.collections.insert(controller.collections.end(), report.collections.begin(),
                                          report.collections.end());
            controller.showKeptPages();
            removed = read.arrangement.removed;
            if (report.gone > 0)
                notices.push_back("Arrangement restored: " + countOf(report.gone, "file has", "files have") +
                                  " gone");
        }
    }
    if (!statePath.empty()) {
        begunWith = filesBegunWith(scene, removed);
        keeper.begin(statePath, captureArrangement(scene, camera, begunWith), lock.held);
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
    KeeperReport report = keeper.observe(captureArrangement(scene, camera, begunWith), nowMs);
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

void KeptWorld::saveNow(Scene& scene, const Camera& camera) {
    if (!begun) return;
    KeeperReport report = keeper.saveNow(captureArrangement(scene, camera, begunWith));
    if (!report.message.empty()) std::cerr << "orrelan-world: " << report.message << std::endl;
}

void KeptWorld::tell(Scene& scene, int line, const std::string& text) {
    scene.setHudLine(text, line);
    if (!text.empty()) std::cerr << "orrelan-world: " << text << std::endl;
}
