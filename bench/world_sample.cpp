// One sample of the program as a user meets it, in a fresh process: the
// start-up loading pass and its first frame, resident memory after it, a new
// collection's "Add 20 Children", and (when asked) long use: random actions
// through the controller, then deletion back to the start-up count. Prints
// one line of figures for orrelan-bench's "programs" group, which runs this
// program built from today's tree and from an earlier one, in turn.
//   orrelan-world-sample FOLDER [--photo WIDTHxHEIGHT] [--long-use ACTIONS]
// Uses only what both trees offer, so the same source builds against either.
#include <GL/gl.h>
#include <IL/il.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/loading_pass.h"
#include "bench_world.h"
#include "input/interaction_controller.h"
#include "photo_image.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

const int kAddChild = 100, kAddTwenty = 150, kSortGrid = 200, kSortSpiral = 300;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void frames(bench::BenchWorld& world, int count) {
    for (int i = 0; i < count; ++i) world.frame();
}

// A collection menu's item, as a click on it runs it.
void runItem(bench::BenchWorld& world, Collection* collection, int item) {
    InteractionController& controller = *world.controller;
    controller.menuCollection = collection;
    controller.collectionMenuOpen = true;
    controller.menuHitId = item;
    controller.menuClickPending = true;
    controller.handleMenuClick();
}

void deleteObjects(bench::BenchWorld& world, std::vector<WorldObject*> doomed) {
    world.controller->selected = doomed;
    world.controller->deleteSelection();
}

// Random actions of a user: new collections, children one or twenty at a
// time, sorting, deleting a few objects made since the start, a frame after each.
void useAtRandom(bench::BenchWorld& world, int actions, size_t startCount) {
    std::mt19937 random(20261221);
    InteractionController& controller = *world.controller;
    for (int i = 0; i < actions; ++i) {
        int kind = static_cast<int>(random() % 10);
        std::deque<Collection*>& collections = controller.collections;
        if (kind == 0 || collections.empty()) {
            world.camera.yaw += 7;
            controller.createCollectionAtScreenCentre();
        } else if (kind <= 6) {
            Collection* collection = collections[random() % collections.size()];
            const int items[] = {kAddChild, kAddTwenty, kAddChild, kSortGrid, kSortSpiral, kAddChild};
            runItem(world, collection, items[kind - 1]);
        } else {
            std::deque<WorldObject*>& objects = world.scene->objects;
            std::vector<WorldObject*> doomed;
            for (int k = 0; k < 3 && objects.size() > startCount; ++k) {
                WorldObject* object = objects[startCount + random() % (objects.size() - startCount)];
                if (std::find(doomed.begin(), doomed.end(), object) == doomed.end()) doomed.push_back(object);
            }
            deleteObjects(world, doomed);
        }
        frames(world, 1);
    }
    // Back to the start-up count: everything made since goes.
    frames(world, 1);
    std::deque<WorldObject*>& objects = world.scene->objects;
    deleteObjects(world, std::vector<WorldObject*>(objects.begin() + static_cast<long>(startCount), objects.end()));
    frames(world, 3);
}

}  // namespace

int main(int argc, char** argv) {
    bench::openBenchWindow(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--photo WIDTHxHEIGHT] [--long-use ACTIONS]\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    int photoWidth = 0, photoHeight = 0, actions = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--photo")) std::sscanf(argv[i + 1], "%dx%d", &photoWidth, &photoHeight);
        if (!std::strcmp(argv[i], "--long-use")) actions = std::atoi(argv[i + 1]);
    }
    std::unique_ptr<bench::PhotoRunFolder> photo;
    if (photoWidth > 0) {
        ilInit();  // the photograph is saved before the scene starts the image library
        photo = std::make_unique<bench::PhotoRunFolder>(folder, photoWidth, photoHeight);
        folder = photo->path;
    }
    bench::InFolder runFolder(folder);
    double residentAtOpen = bench::residentBytes();
    auto world = std::make_unique<bench::BenchWorld>();
    // As the program starts: the pass in its second frame, then frames.
    double start = now();
    world->loadStartUpWorld();
    world->frame();
    double startUp = now() - start;
    frames(*world, 3);
    double residentAtStart = bench::residentBytes();

    world->controller->createCollectionAtScreenCentre();
    frames(*world, 2);
    Collection* collection = world->controller->collections.back();
    double beforeTwenty = bench::residentBytes();
    start = now();
    runItem(*world, collection, kAddTwenty);
    world->frame();  // the children become world objects, drawn
    double addTwenty = now() - start;
    frames(*world, 2);
    double twentyGrowth = bench::residentBytes() - beforeTwenty;

    double afterLongUse = 0;
    if (actions > 0) {
        size_t startCount = world->scene->objects.size();
        useAtRandom(*world, actions, startCount);
        afterLongUse = bench::residentBytes();
    }
    std::printf("sample startup_s %.6f resident_open %.0f resident_start %.0f add20_s %.6f add20_bytes %.0f "
                "resident_long_use %.0f objects %zu\n",
                startUp, residentAtOpen, residentAtStart, addTwenty, twentyGrowth, afterLongUse,
                world->scene->objects.size());
    std::fflush(stdout);
    std::_Exit(0);  // nothing to tear down: the process ends
}
