// Undo and redo at scale: undoing the deletion of 10,000 documents scattered
// among 20,000, beside the deletion itself, and what the history holds.
#include <algorithm>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_world.h"
#include "benchmarks.h"
#include "input/interaction_controller.h"
#include "paired.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "state/arrangement_capture.h"
#include "state/arrangement_keeper.h"

namespace bench {

namespace {

// The release of a ] whose press the benchmark recorded by hand.
constexpr unsigned kBracketKeycode = 35;
// The keycode is the one benchHistory stores in growKey, so press and release name the same key.
KeyEvent bracketRelease() {
    KeyEvent key;
    key.pressed = false;
    key.keycode = kBracketKeycode;
    key.binding = ']';
    return key;
}


// The scattered selection takes the first kDeleted entries of a shuffled list of kWorld indices,
// so kDeleted must not exceed kWorld. The headings and labels spell these numbers out as text and
// have to be changed along with them.
const int kWorld = 20000;
const int kDeleted = 10000;

// A world of kWorld documents, a scattered kDeleted of them selected.
void fillAndSelect(BenchWorld& world) {
    std::deque<WorldObject*> documents;
    for (int i = 0; i < kWorld; ++i) documents.push_back(newDocumentWithTexture(&world.camera, 0, false));
    world.scene->addObjects(documents);
    // Shuffling the indices leaves the world in creation order and scatters only the choice. The
    // generator is made anew with a fixed seed at each call, so every sample selects the same
    // positions and the samples stay comparable.
    std::vector<int> order(kWorld);
    for (int i = 0; i < kWorld; ++i) order[i] = i;
    std::mt19937 random(2027);
    std::shuffle(order.begin(), order.end(), random);
    world.controller->selected.clear();
    for (int i = 0; i < kDeleted; ++i) world.controller->selected.push_back(documents[order[i]]);
}

// Deletes from a copy of the object list, so the argument stays whole while the scene's own list
// changes. The history and the selection are cleared first, which leaves nothing of one sample for
// the next.
void emptyTheWorld(BenchWorld& world) {
    world.controller->history.clear();
    world.controller->selected.clear();
    std::vector<WorldObject*> left(world.scene->objects.begin(), world.scene->objects.end());
    world.scene->deleteObjects(left);
}

// The returned sampler keeps its own copies of prepare and work, since callers pass temporaries,
// but holds the world by reference, so the world must outlive it. Emptying the world comes after
// the timing and isn't counted.
Sampler timed(BenchWorld& world, const std::function<void()>& prepare, const std::function<void()>& work) {
    return [&world, prepare, work] {
        pumpEvents();
        double seconds = secondsFor(work, prepare);
        emptyTheWorld(world);
        return seconds;
    };
}

}  // namespace

void benchHistory(const Options& options) {
    BenchWorld world;
    InteractionController& controller = *world.controller;
    printHeading("Deleting 10,000 documents scattered among 20,000, undoing and redoing it");
    auto fill = [&world] { fillAndSelect(world); };
    auto deleted = [&world, &controller] {
        fillAndSelect(world);
        controller.deleteSelection();
    };
    // The preparations build on one another: fill, then delete, then undo. Each sampler thus
    // starts from a freshly filled world in just the state its timed step needs.
    auto undone = [deleted, &controller] {
        deleted();
        controller.undoLast();
    };
    // The order here fixes the indices below: s[0] is the deletion, s[1] its undo, s[2] its redo.
    auto s = measureInterleaved(
        options.repetitions,
        {timed(world, fill, [&controller] { controller.deleteSelection(); }),
         timed(world, deleted, [&controller] { controller.undoLast(); }),
         timed(world, undone, [&controller] { controller.redoNext(); })});
    printPaired(pairOf("undo of the deletion", "the deletion", s[1], s[0]), kMilliseconds, 1.0);
    printPaired(pairOf("redo of the deletion", "the deletion", s[2], s[0]), kMilliseconds, 1.0);

    deleted();
    // Read before emptyTheWorld, which clears the history. The figures below are whole-number
    // divisions: 1,234,567 bytes would print as 123 bytes per document and 1205 KiB.
    std::size_t deletion = controller.history.heldBytes;
    emptyTheWorld(world);
    printNote("the deletion's step holds " + std::to_string(deletion / kDeleted) + " bytes per document (" +
              std::to_string(deletion >> 10) + " KiB), the documents' own records included; no texture");

    fillAndSelect(world);
    controller.selected.resize(1);
    // Each round is a press, one tick and a release, so the scalings come from 500 separate
    // presses and not from one long hold. The history was emptied beforehand, so its bytes come
    // from these rounds.
    for (int step = 0; step < 500; ++step) {
        controller.growHeld = true;  // as the key's press records it
        controller.growKey = kBracketKeycode;
        controller.tick();
        controller.keyReleased(bracketRelease());
    }
    printNote("500 scalings of one document hold " + std::to_string(controller.history.heldBytes / 500) +
              " bytes a step; the history keeps up to " + std::to_string(controller.history.maxSteps) +
              " steps within " + std::to_string(controller.history.maxHeldBytes >> 20) + " MiB");
    emptyTheWorld(world);

    // The keeper's look at a world of 10,000 documents at rest: a compare of
    // the world's mark, beside capturing the world and comparing it with the
    // file's arrangement, as every look did before the change count.
    printHeading("A look of the keeper at 10,000 documents at rest");
    fillAndSelect(world);
    // The selection points at documents of this world, some of which are deleted next, so it is
    // dropped first.
    controller.selected.clear();
    std::vector<WorldObject*> extra(world.scene->objects.begin() + kDeleted, world.scene->objects.end());
    world.scene->deleteObjects(extra);
    const FileCounts begunWith;
    ArrangementKeeper keeper;
    keeper.begin("/nonexistent/kept.json", captureArrangement(*world.scene, world.camera, begunWith), false);
    // The mark is taken from the same untouched world that was just captured, so the looks below
    // compare equal marks.
    keeper.markBegun(worldMarkOf(*world.scene, world.camera));
    const int looks = 1000;
    // The capture is handed over as a function, for the keeper to call if it needs one, while the
    // other sampler captures every time. Both give seconds per look, though one averages 1000
    // looks and the other 10.
    auto marked = [&] {
        return secondsPerRun(looks, [&] {
            keeper.look(worldMarkOf(*world.scene, world.camera),
                        [&] { return captureArrangement(*world.scene, world.camera, begunWith); }, 0);
        });
    };
    auto captured = [&] {
        return secondsPerRun(10, [&] {
            keeper.observe(captureArrangement(*world.scene, world.camera, begunWith), 0);
        });
    };
    auto looked = measureInterleaved(options.repetitions, {marked, captured});
    printPaired(pairOf("a look that compares the mark", "a capture and compare of the world", looked[0], looked[1]),
                kMicroseconds, 0.01);
    // The medians are seconds per look, so a capture of 0.002 s at four looks a second comes to
    // 0.8 % of a core.
    printNote("at four looks a second the capture costs " + std::to_string(spreadOf(looked[1]).median * 4 * 100) +
              " % of a core, the mark " + std::to_string(spreadOf(looked[0]).median * 4 * 100) + " %");
    emptyTheWorld(world);
}

}  // namespace bench
