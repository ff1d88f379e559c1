// Picking and selection: a point pick and a full-screen rectangle pick among
// 3,000 documents against one frame of the same world, and applying a
// selection of 1,000 and of 3,000 picked objects.
#include <GL/gl.h>
#include <GL/glut.h>

#include <chrono>
#include <unordered_set>
#include <vector>

#include "assets/loading_pass.h"
#include "assets/texture_registry.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "input/interaction_controller.h"
#include "paired.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

namespace bench {

namespace {

const int kRunsPerSample = 8;

void fill(BenchWorld& world, int count, const DecodedImage& page) {
    for (int i = 0; i < count; ++i) {
        WorldObject* document = newDocumentWithTexture(&world.camera, page.upload(), true);
        placeInView(*document, world.camera, static_cast<unsigned>(i), 80);
        world.scene->addObject(document);
    }
}

// The pick as the frame serves it: after the camera's view, before any object.
double pickSeconds(BenchWorld& world, bool rectangle) {
    Scene& scene = *world.scene;
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    scene.rectanglePick = rectangle;
    scene.pickX = rectangle ? 0 : width / 2;
    scene.pickY = rectangle ? 0 : height / 2;
    scene.pickSize = 1;
    scene.pickEndX = width - 1;
    scene.pickEndY = height - 1;
    scene.pickRequested = true;
    glPushMatrix();
    world.camera.applyView();
    // Only the pick is timed, not the request or the view set up above. glFinish waits until the
    // GL commands are done, so work still queued is counted too.
    double seconds = secondsFor([&] {
        scene.pick();
        glFinish();
    });
    glPopMatrix();
    // The results are dropped unread, so they cannot pile up over repeated picks or reach a later
    // selection.
    scene.pickResults.clear();
    return seconds;
}

// Gives the mean seconds of one pick, with events handled outside the timing. The sampler holds
// the world by reference, so the world must outlive it.
Sampler picks(BenchWorld& world, bool rectangle) {
    return [&world, rectangle] {
        pumpEvents();
        double total = 0;
        for (int i = 0; i < kRunsPerSample; ++i) total += pickSeconds(world, rectangle);
        return total / kRunsPerSample;
    };
}

Sampler frames(BenchWorld& world) {
    return [&world] {
        pumpEvents();
        return secondsPerRun(kRunsPerSample, [&] { world.frame(); });
    };
}

// The selection step as it was: the duplicate check in a node-based hash set.
void applySelectionAsBefore(InteractionController& controller) {
    if (!controller.selectionPending) return;
    // Restores the old selection before tinting the new one: done afterwards, an object in both
    // would lose its red.
    for (WorldObject* object : controller.selected) object->restoreTint();
    controller.selected.clear();
    Scene* scene = controller.context->scene;
    std::unordered_set<WorldObject*> seen;
    for (WorldObject* result = scene->popPickResult(); result; result = scene->popPickResult()) {
        // insert gives false in second for an object already seen, so a repeated result is neither
        // tinted nor listed again.
        if (!seen.insert(result).second) continue;
        result->setTint(1, 0, 0);
        controller.selected.push_back(result);
    }
    controller.selectionPending = false;
}

// The tick's selection step with `count` pick results waiting, each object
// picked twice (the duplicate check has work to do); seconds per object.
Sampler selections(BenchWorld& world, int count, bool before = false) {
    return [&world, count, before] {
        Scene& scene = *world.scene;
        InteractionController& controller = *world.controller;
        const int runs = 10;
        double total = 0;
        for (int run = 0; run < runs; ++run) {
            // The whole list is queued once and then again, so the two results for an object lie
            // `count` apart. The scene must hold at least `count` objects.
            for (int pass = 0; pass < 2; ++pass)
                for (int i = 0; i < count; ++i) scene.pickResults.push_back(scene.objects[i]);
            // applySelectionAsBefore returns at once unless this is set and clears it at the end,
            // so it is set anew for each run.
            controller.selectionPending = true;
            auto start = std::chrono::steady_clock::now();
            if (before)
                applySelectionAsBefore(controller);
            else
                controller.applySelection();
            total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // Divides by distinct objects, not by results: with a count of 1,000, a run queues 2,000
        // results and its time is divided by 1,000.
        return total / runs / count;
    };
}

}  // namespace

void benchPicking(const Options& options) {
    printHeading("Picking and selection among 3,000 documents");
    InFolder runFolder(options.worldFolder);
    BenchWorld world;
    DecodedImage page;
    // Loaded after the world, whose construction starts the image library.
    page.load(kDocumentImage);
    fill(world, 3000, page);
    world.frame();

    // Column 0 is the frame, 1 the point pick and 2 the rectangle; both picks are compared with
    // the frame samples of the same repetitions.
    auto samples = measureInterleaved(options.repetitions, {frames(world), picks(world, false), picks(world, true)});
    printPaired(pairOf("point pick (1 pixel, centre)", "one frame of the same world", samples[1], samples[0]),
                kMilliseconds);
    printPaired(pairOf("full-screen rectangle pick", "one frame of the same world", samples[2], samples[0]),
                kMilliseconds);

}

// The tick's selection step alone, per object, 1,000 to 10,000 documents
// each picked twice; documents without textures (a selection never reads them).
void benchSelection(const Options& options) {
    printHeading("applySelection per object, 1,000 to 10,000 documents each picked twice");
    InFolder runFolder(options.worldFolder);
    BenchWorld world;
    // 10,000 is the largest count sampled below; the smaller counts take the first objects of the
    // same scene.
    for (int i = 0; i < 10000; ++i) {
        WorldObject* document = newDocumentWithTexture(&world.camera, acquireSharedTexture(kDocumentImage), true);
        placeInView(*document, world.camera, static_cast<unsigned>(i), 80);
        world.scene->addObject(document);
    }
    // Columns 0 to 2 run applySelection at 1,000, 3,000 and 10,000 objects, columns 3 to 5 the
    // hash-set step at the same counts.
    auto s = measureInterleaved(options.repetitions,
                                {selections(world, 1000), selections(world, 3000), selections(world, 10000),
                                 selections(world, 1000, true), selections(world, 3000, true),
                                 selections(world, 10000, true)});
    // A step linear in the count keeps this ratio near 1, while a quadratic one would bring it
    // near 3, past the target of 1.3.
    printPaired(pairOf("per object, 3,000", "per object, 1,000", s[1], s[0]), kMicroseconds, 1.3);
    printPaired(pairOf("per object, 10,000", "per object, 1,000", s[2], s[0]), kMicroseconds, 1.3);
    printPaired(pairOf("before: per object, 3,000", "before: per object, 1,000", s[4], s[3]), kMicroseconds);
    printPaired(pairOf("before: per object, 10,000", "before: per object, 1,000", s[5], s[3]), kMicroseconds);
    printPaired(pairOf("per object, 10,000", "before: per object, 10,000", s[2], s[5]), kMicroseconds);
}

}  // namespace bench
