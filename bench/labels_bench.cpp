// The names under the pages: a frame of 200 photographs of files in view, each
// wide enough on screen for its name, against the same frame with the names
// switched off. Run at 1920x1080 (scripts/bench.sh labels).
#include <cstdio>
#include <string>

#include "assets/loading_pass.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "paired.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "window/window_size.h"

namespace bench {

namespace {

const int kDocuments = 200;
const int kColumns = 18;
const float kDistance = 30;   // from the eye to the grid
const float kScale = 2.4f;    // a landscape page about 104 pixels wide at 1080 pixels high
const float kColumnStep = 2.6f;
const float kRowStep = 2.15f;
const int kFramesPerSample = 8;

// A grid facing the camera, every page a landscape photograph of a file of its own name.
void fillGrid(BenchWorld& world) {
    Camera& camera = world.camera;
    camera.x = 0;
    camera.y = 20;
    camera.z = 0;
    camera.yaw = 0;
    camera.pitch = 0;
    const int rows = (kDocuments + kColumns - 1) / kColumns;
    for (int i = 0; i < kDocuments; ++i) {
        WorldObject* document = newOwnDocument(&camera, kDocumentImage);
        const int row = i / kColumns, column = i % kColumns;
        document->x = document->targetX = kDistance;
        document->y = document->targetY = camera.y + (rows / 2.0f - row - 0.5f) * kRowStep;
        document->z = document->targetZ = (column - kColumns / 2.0f + 0.5f) * kColumnStep;
        document->animating = false;
        document->scale = kScale;
        document->fitShapeTo(3, 2);
        char name[64];
        std::snprintf(name, sizeof name, "/home/user/Pictures/holiday %04d.jpg", i + 1);
        document->sourcePath = name;
        world.scene->addObject(document);
    }
}

Sampler framesWithLabels(BenchWorld& world, bool labels) {
    return [&world, labels] {
        pumpEvents();
        world.scene->labels.enabled = labels;
        world.frame();  // the names' textures made before the timing
        return secondsPerRun(kFramesPerSample, [&] { world.frame(); });
    };
}

}  // namespace

void benchLabels(const Options& options) {
    InFolder inRunFolder(options.worldFolder);
    BenchWorld world;
    fillGrid(world);
    world.frame();
    std::size_t labelled = 0;
    for (const PageOnScreen& page : world.scene->labels.pages) labelled += page.labelled ? 1 : 0;
    const WindowSize window = drawnFrameSize();
    printHeading("A frame of 200 photographs in view with their names, against the same frame without names");
    printNote(std::to_string(labelled) + " of " + std::to_string(kDocuments) + " pages named in a " +
              std::to_string(window.width) + "x" + std::to_string(window.height) + " frame");
    auto s = measureInterleaved(options.repetitions, {framesWithLabels(world, true), framesWithLabels(world, false)});
    printPaired(pairOf("frame with names", "frame without names", s[0], s[1]), kMilliseconds, 1.2);
}

}  // namespace bench
