// Collections and deletion at scale: adding children to a laid-out
// collection, removing many of them, deleting scattered objects and deleting
// the parent of a large collection, per child or object at 1,000 and 10,000.
// Each is measured beside the way the program did it before, kept here as
// the baseline: a linear search per child or object and a layout per change.
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench_world.h"
#include "benchmarks.h"
#include "input/interaction_controller.h"
#include "paired.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

namespace bench {

namespace {

const int kSmall = 1000;
const int kLarge = 10000;
const int kItemsPerSample = 10000;  // each sample handles at least this many children or objects
const int kChildrenPerClick = 20;   // what "Add 20 Children" adds

// ------------------------------------------------ the algorithms before

// A child was looked for among all children, then added and laid out.
void addChildAsBefore(Collection& collection, WorldObject* child) {
    if (std::find(collection.children.begin(), collection.children.end(), child) != collection.children.end()) return;
    collection.addChild(child);
}

// One deletion: a search of the objects, an erase from the middle, a search
// of every collection's children and a layout of each that lost one.
bool deleteObjectAsBefore(Scene& scene, WorldObject* object) {
    auto found = std::find(scene.objects.begin(), scene.objects.end(), object);
    if (found == scene.objects.end()) return false;
    scene.objects.erase(found);
    for (size_t i = 0; i < scene.collections.size();) {
        Collection* collection = scene.collections[i];
        auto& children = collection->children;
        if (std::find(children.begin(), children.end(), object) != children.end()) collection->removeChild(object);
        if (collection->parent == object)
            scene.removeCollection(collection);
        else
            ++i;
    }
    scene.pickResults.erase(std::remove(scene.pickResults.begin(), scene.pickResults.end(), object),
                            scene.pickResults.end());
    delete object;
    return true;
}

// The selection one object at a time, each orphan handed back through addObject.
void deleteSelectionAsBefore(InteractionController& controller) {
    Scene& scene = *controller.context->scene;
    for (WorldObject* object : controller.selected) {
        std::vector<Collection*> orphaned;
        for (Collection* collection : controller.collections)
            if (collection->parent == object) orphaned.push_back(collection);
        for (Collection* collection : orphaned)
            for (WorldObject* child : collection->children) scene.addObject(child);
        deleteObjectAsBefore(scene, object);
        for (Collection* collection : orphaned) controller.dropCollection(collection);
    }
    controller.selected.clear();
}

// ------------------------------------------------ measuring

// Seconds per item: enough runs for kItemsPerSample items, each prepared and
// cleaned up untimed, only `work` timed.
Sampler perItem(int items, std::function<void()> prepare, std::function<void()> work, std::function<void()> finish) {
    return [=] {
        pumpEvents();
        int runs = std::max(1, kItemsPerSample / items);
        double total = 0;
        for (int run = 0; run < runs; ++run) {
            total += secondsFor(work, prepare);
            finish();
        }
        return total / runs / items;
    };
}

// The same half of `count` things in the same scattered order every time.
std::vector<int> scatteredHalf(int count) {
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    std::mt19937 random(12345u + static_cast<unsigned>(count));
    std::shuffle(order.begin(), order.end(), random);
    order.resize(count / 2);
    return order;
}

// Plain records: adding and removing children only writes their fields.
struct ChildPool {
    std::vector<std::unique_ptr<WorldObject>> records;
    std::vector<WorldObject*> all;
    std::vector<WorldObject*> half;  // scattered
    WorldObject parent;
    std::unique_ptr<Collection> collection;

    explicit ChildPool(int count) {
        parent.y = 10;
        for (int i = 0; i < count; ++i) {
            records.push_back(std::make_unique<WorldObject>());
            all.push_back(records.back().get());
        }
        for (int i : scatteredHalf(count)) half.push_back(all[i]);
    }
    // A fresh collection laid out in a grid, empty or with every child.
    void newGrid(bool filled) {
        parent.scale = 3;
        collection = std::make_unique<Collection>(&parent);
        collection->layoutGrid();
        if (filled) collection->addChildren(all);
    }
};

// The four figures of one kind: before and after, at both sizes.
// With a floor: the part of the work that no bookkeeping can avoid.
struct Figures {
    Sampler before[2], after[2], floor[2];  // [0] at kSmall, [1] at kLarge
};

void report(const Options& options, const char* what, const Figures& figures) {
    printHeading(what);
    std::vector<Sampler> samplers = {figures.before[0], figures.before[1], figures.after[0], figures.after[1]};
    if (figures.floor[0]) samplers.insert(samplers.end(), {figures.floor[0], figures.floor[1]});
    auto s = measureInterleaved(options.repetitions, samplers);
    printPaired(pairOf("after: per item at 10,000", "after: per item at 1,000", s[3], s[2]), kMicroseconds, 1.3);
    printPaired(pairOf("before: per item at 10,000", "before: per item at 1,000", s[1], s[0]), kMicroseconds);
    printPaired(pairOf("after at 1,000", "before at 1,000", s[2], s[0]), kMicroseconds);
    printPaired(pairOf("after at 10,000", "before at 10,000", s[3], s[1]), kMicroseconds);
    if (!figures.floor[0]) return;
    printPaired(pairOf("floor: per item at 10,000", "floor: per item at 1,000", s[5], s[4]), kMicroseconds);
    printPaired(pairOf("after at 1,000", "floor at 1,000", s[2], s[4]), kMicroseconds);
    printPaired(pairOf("after at 10,000", "floor at 10,000", s[3], s[5]), kMicroseconds);
}

// Every child added to an empty grid, or the scattered half removed from a
// full one: one child at a time as before, or in one batch.
Figures childFigures(ChildPool (&pools)[2], bool removing) {
    Figures figures;
    for (int k = 0; k < 2; ++k) {
        ChildPool& pool = pools[k];
        const std::vector<WorldObject*>& batch = removing ? pool.half : pool.all;
        int items = static_cast<int>(batch.size());
        auto prepare = [&pool, removing] { pool.newGrid(removing); };
        auto finish = [&pool] { pool.collection.reset(); };
        figures.before[k] = perItem(items, prepare, [&pool, &batch, removing] {
            for (WorldObject* child : batch) {
                if (removing)
                    pool.collection->removeChild(child);
                else
                    addChildAsBefore(*pool.collection, child);
            }
        }, finish);
        figures.after[k] = perItem(items, prepare, [&pool, &batch, removing] {
            if (removing)
                pool.collection->removeChildren(batch);
            else
                pool.collection->addChildren(batch);
        }, finish);
    }
    return figures;
}

// "Add 20 Children" on a laid-out collection that has `count` children:
// seconds per click, twenty layouts before, one now.
Sampler clicks(ChildPool& pool, bool asBefore) {
    return [&pool, asBefore] {
        pumpEvents();
        int count = static_cast<int>(pool.all.size()) - kChildrenPerClick;
        std::vector<WorldObject*> existing(pool.all.begin(), pool.all.begin() + count);
        std::vector<WorldObject*> added(pool.all.begin() + count, pool.all.end());
        double total = 0;
        const int runs = 5;
        for (int run = 0; run < runs; ++run) {
            pool.newGrid(false);
            pool.collection->addChildren(existing);
            total += secondsFor([&] {
                if (asBefore)
                    for (WorldObject* child : added) addChildAsBefore(*pool.collection, child);
                else
                    pool.collection->addChildren(added);
            });
        }
        pool.collection.reset();
        return total / runs;
    };
}

// Documents as the controller makes them, without textures of their own:
// a texture's release costs the same per object whatever the world's size.
std::deque<WorldObject*> newDocuments(BenchWorld& world, int count) {
    std::deque<WorldObject*> documents;
    for (int i = 0; i < count; ++i) documents.push_back(newDocumentWithTexture(&world.camera, 0, false));
    return documents;
}

// The history frees the documents it holds for an undo, untimed.
void emptyTheWorld(BenchWorld& world) {
    world.controller->history.clear();
    std::vector<WorldObject*> left(world.scene->objects.begin(), world.scene->objects.end());
    world.scene->deleteObjects(left);
}

// The floor of a deletion: destroying the same objects, which releases their
// display lists in the driver, without taking them out of any list; in the
// world's order, as the batch destroys them.
Sampler destroyingHalf(BenchWorld& world, int count) {
    auto documents = std::make_shared<std::deque<WorldObject*>>();
    auto doomed = std::make_shared<std::vector<bool>>(count, false);
    for (int i : scatteredHalf(count)) (*doomed)[i] = true;
    auto prepare = [&world, count, documents] { *documents = newDocuments(world, count); };
    auto work = [documents, doomed] {
        for (size_t i = 0; i < documents->size(); ++i)
            if ((*doomed)[i]) delete (*documents)[i];
    };
    auto finish = [documents, doomed] {
        for (size_t i = 0; i < documents->size(); ++i)
            if (!(*doomed)[i]) delete (*documents)[i];
    };
    return perItem(count / 2, prepare, work, finish);
}

// A world of `count` documents with a scattered half of them selected.
Figures deletingScattered(BenchWorld& world) {
    Figures figures;
    const int counts[2] = {kSmall, kLarge};
    for (int k = 0; k < 2; ++k) {
        int count = counts[k];
        auto prepare = [&world, count] {
            std::deque<WorldObject*> documents = newDocuments(world, count);
            world.scene->addObjects(documents);
            world.controller->selected.clear();
            for (int i : scatteredHalf(count)) world.controller->selected.push_back(documents[i]);
        };
        auto finish = [&world] { emptyTheWorld(world); };
        auto asBefore = [&world] { deleteSelectionAsBefore(*world.controller); };
        figures.before[k] = perItem(count / 2, prepare, asBefore, finish);
        figures.after[k] = perItem(count / 2, prepare, [&world] { world.controller->deleteSelection(); }, finish);
        figures.floor[k] = destroyingHalf(world, count);
    }
    return figures;
}

// The parent of a collection of `count` children, laid out in a grid and
// registered as the controller registers one, selected alone; all children
// world objects, as a frame leaves them, or the last `waiting` still waiting
// for the next frame (a click's batch just added).
Figures deletingParent(BenchWorld& world, int waiting) {
    Figures figures;
    const int counts[2] = {kSmall, kLarge};
    for (int k = 0; k < 2; ++k) {
        int count = counts[k];
        auto prepare = [&world, count, waiting] {
            WorldObject* parent = newDocumentWithTexture(&world.camera, 0, false);
            std::deque<WorldObject*> children = newDocuments(world, count - waiting);
            auto* collection = new Collection(parent);
            collection->layoutGrid();
            collection->addChildren(std::vector<WorldObject*>(children.begin(), children.end()));
            world.scene->registerCollection(collection);
            collection->pendingRegistration = false;  // as the next frame leaves it
            std::deque<WorldObject*> late = newDocuments(world, waiting);
            collection->addChildren(std::vector<WorldObject*>(late.begin(), late.end()));
            world.controller->collections.push_back(collection);
            world.controller->selected = {parent};
        };
        auto finish = [&world] { emptyTheWorld(world); };
        figures.before[k] = perItem(count, prepare, [&world] { deleteSelectionAsBefore(*world.controller); }, finish);
        figures.after[k] = perItem(count, prepare, [&world] { world.controller->deleteSelection(); }, finish);
    }
    return figures;
}

}  // namespace

void benchCollections(const Options& options) {
    ChildPool pools[2] = {ChildPool(kSmall), ChildPool(kLarge)};
    report(options, "Adding children to a collection laid out in a grid, per child (all in one batch)",
           childFigures(pools, false));
    report(options, "Removing a scattered half of a grid's children, per child (one batch)", childFigures(pools, true));

    printHeading("\"Add 20 Children\" on a grid of 1,000 and of 10,000 children, per click");
    ChildPool clickPools[2] = {ChildPool(kSmall + kChildrenPerClick), ChildPool(kLarge + kChildrenPerClick)};
    auto s = measureInterleaved(options.repetitions, {clicks(clickPools[0], true), clicks(clickPools[0], false),
                                                      clicks(clickPools[1], true), clicks(clickPools[1], false)});
    printPaired(pairOf("after, 1,000 children", "before, 1,000 children", s[1], s[0]), kMicroseconds);
    printPaired(pairOf("after, 10,000 children", "before, 10,000 children", s[3], s[2]), kMicroseconds);
    printPaired(pairOf("after, 10,000 children", "after, 1,000 children", s[3], s[1]), kMicroseconds);
    printNote("a sorted collection lays out all its children on every change: a click costs one layout now");

    BenchWorld world;
    report(options, "Deleting a scattered half of the world's documents (Delete), per object",
           deletingScattered(world));
    report(options, "Deleting the parent of a collection (Delete), per child", deletingParent(world, 0));
    report(options, "The same with the last 20 children still waiting for the next frame, per child",
           deletingParent(world, kChildrenPerClick));
}

}  // namespace bench
