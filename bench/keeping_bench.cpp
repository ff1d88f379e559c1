// The kept arrangement's cost to the frame: the longest stall of a look that
// writes a world of 10,000 documents, with the write on the keeper's thread
// beside the write made on the GUI thread as it was; and a look at rest in a
// world whose files removed before number 1,000,000, counted as it is now
// beside counting the whole list at every look as it was.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "benchmarks.h"
#include "camera/camera.h"
#include "paired.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "state/arrangement_capture.h"
#include "state/arrangement_keeper.h"
#include "state/state_writer.h"

namespace bench {

namespace {

// The scene owns its documents and deletes them.
struct KeptScene {
    Camera camera;
    Scene scene{&camera};

    explicit KeptScene(int documents) {
        for (int i = 0; i < documents; ++i) {
            WorldObject* object = new WorldObject();
            object->kind = ObjectKind::Document;
            object->sourcePath = "/home/someone/Pictures/holiday/2026/photo-" + std::to_string(i) + ".jpg";
            object->x = object->targetX = static_cast<float>(i % 100) * 4;
            object->y = object->targetY = 10;
            object->z = object->targetZ = static_cast<float>(i / 100) * 4;
            scene.objects.push_back(object);
        }
    }
};

// Seconds the GUI thread spends in the look that writes: the capture and the
// keeper's observe, its write due. The write on the thread is waited for
// afterwards, untimed.
double saveStall(KeptScene& world, ArrangementKeeper& keeper, StateWriter* writer, const FileCounts& begunWith,
                 long long& clock) {
    world.scene.objects[0]->x += 1;  // a change
    keeper.observe(captureArrangement(world.scene, world.camera, begunWith), clock += 250);
    clock += keeper.saveDelayMs;
    double stall = secondsFor([&] {
        keeper.observe(captureArrangement(world.scene, world.camera, begunWith), clock);
    });
    if (writer) writer->waitUntilSettled();
    return stall;
}

void benchSaveStall(const Options& options, const std::string& folder) {
    const int documents = 10000;
    KeptScene world(documents);
    FileCounts begunWith = documentsPerFile(world.scene);
    StateWriter writer;
    ArrangementKeeper threaded, onTheGuiThread;
    threaded.writer = &writer;
    threaded.begin(folder + "/threaded.json", captureArrangement(world.scene, world.camera, begunWith), true);
    onTheGuiThread.begin(folder + "/gui.json", captureArrangement(world.scene, world.camera, begunWith), true);
    long long clock = 0;
    std::vector<std::vector<double>> samples = measureInterleaved(
        options.repetitions, {[&] { return saveStall(world, threaded, &writer, begunWith, clock); },
                              [&] { return saveStall(world, onTheGuiThread, nullptr, begunWith, clock); }});
    printHeading("Saving the arrangement of 10,000 documents: the look that writes");
    printPaired(pairOf("GUI thread's stall, written on the keeper's thread", "written on the GUI thread (before)",
                       samples[0], samples[1]),
                kMilliseconds, 0.2);
    double longest = 0;
    for (double stall : samples[0]) longest = std::max(longest, stall);
    std::printf("  %-52s %10.2f ms  target <= 10 ms:%s\n", "longest stall on the keeper's thread", longest * 1e3,
                longest <= 0.010 ? " met" : " NOT MET");
    std::printf("  %-52s %10.2f MB\n", "file written",
                static_cast<double>(std::filesystem::file_size(folder + "/threaded.json")) / 1e6);
}

// One look at rest: the capture and its comparison with what the file holds.
// The capture is freed untimed and the heap trimmed, so that freeing a long
// list is not counted into the look measured after it.
double lookAtRest(const KeptScene& world, const ArrangementKeeper& keeper, const FileCounts& begunWith) {
    Arrangement current;
    double seconds = secondsFor([&] {
        current = captureArrangement(world.scene, world.camera, begunWith);
        if (current != keeper.saved) std::abort();
    });
    current = Arrangement{};
    malloc_trim(0);
    return seconds;
}

void benchLongRemovedList(const Options& options) {
    const int documents = 100, removedFiles = 1000000;
    KeptScene world(documents);
    FileCounts removed;
    for (int i = 0; i < removedFiles; ++i)
        removed.emplace_hint(removed.end(), "/home/someone/Pictures/old/" + std::to_string(1000000 + i) + ".jpg", 1);
    FileCounts heldAtStart = documentsPerFile(world.scene);
    FileCounts wholeList = filesBegunWith(world.scene, removed);  // as each look counted before
    ArrangementKeeper now, before;
    now.removedBefore = std::make_shared<const FileCounts>(removed);
    now.begin("/nonexistent", captureArrangement(world.scene, world.camera, heldAtStart), false);
    before.begin("/nonexistent", captureArrangement(world.scene, world.camera, wholeList), false);
    KeptScene small(documents);
    ArrangementKeeper smallWorld;
    FileCounts smallHeld = documentsPerFile(small.scene);
    smallWorld.begin("/nonexistent", captureArrangement(small.scene, small.camera, smallHeld), false);
    std::vector<std::vector<double>> samples =
        measureInterleaved(options.repetitions, {[&] { return lookAtRest(world, now, heldAtStart); },
                                                 [&] { return lookAtRest(world, before, wholeList); },
                                                 [&] { return lookAtRest(small, smallWorld, smallHeld); }});
    printHeading("A look at rest, 100 documents and 1,000,000 files removed before");
    printPaired(pairOf("the removed files left to the writer", "the whole list counted at each look (before)",
                       samples[0], samples[1]),
                kMicroseconds);
    printPaired(pairOf("the removed files left to the writer", "100 documents, nothing removed", samples[0],
                       samples[2]),
                kMicroseconds, 1.2);
}

}  // namespace

void benchKeeping(const Options& options) {
    char pattern[] = "/tmp/orrelan-keeping-bench-XXXXXX";
    std::string folder = mkdtemp(pattern);
    benchSaveStall(options, folder);
    benchLongRemovedList(options);
    std::filesystem::remove_all(folder);
}

}  // namespace bench
