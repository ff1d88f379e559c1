// Batches against the one-at-a-time operations: adding and removing many
// children, deleting many objects and deleting a selection must leave the
// world exactly as the same changes made one by one would leave it. The
// deletions one by one follow the design's steps, written here, not the
// scene's own single deletion (which is a batch of one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "input/interaction_controller.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene_test_support.h"

namespace {

const int kOutsider = -1;  // an object that is in no world

// What a caller can see of one object.
struct Placement {
    float targetX, targetY, targetZ, scale;
    bool animating;
};

bool operator==(const Placement& a, const Placement& b) {
    return a.targetX == b.targetX && a.targetY == b.targetY && a.targetZ == b.targetZ && a.scale == b.scale &&
           a.animating == b.animating;
}

Placement placementOf(const WorldObject& object) {
    return {object.targetX, object.targetY, object.targetZ, object.scale, object.animating};
}

std::string describe(const Placement& p) {
    char text[128];
    std::snprintf(text, sizeof text, "(%g, %g, %g) scale %g%s", p.targetX, p.targetY, p.targetZ, p.scale,
                  p.animating ? " gliding" : "");
    return text;
}

// ---------------------------------------------------------------- collections

// Plain records at distinct places: the layouts only write fields.
struct Kids {
    WorldObject parent;
    std::vector<std::unique_ptr<WorldObject>> all;
    explicit Kids(int count) {
        parent.x = 0.5f;
        parent.y = 1.25f;
        parent.z = -3;
        for (int i = 0; i < count; ++i) {
            all.push_back(std::make_unique<WorldObject>());
            all.back()->scale = 1 + 0.25f * static_cast<float>(i % 5);
            all.back()->targetX = static_cast<float>(i);
        }
    }
    std::vector<WorldObject*> pick(const std::vector<int>& ids) const {
        std::vector<WorldObject*> objects;
        for (int id : ids) objects.push_back(id == kOutsider ? nullptr : all[id].get());
        return objects;
    }
    std::vector<int> ids(const std::deque<WorldObject*>& children) const {
        std::vector<int> named;
        for (const WorldObject* child : children)
            for (size_t i = 0; i < all.size(); ++i)
                if (all[i].get() == child) named.push_back(static_cast<int>(i));
        return named;
    }
};

void chooseLayout(Collection& collection, int layout) {
    if (layout == LayoutGrid) collection.layoutGrid();
    if (layout == LayoutSpiral) collection.layoutSpiral();
}

void expectSameCollections(const Collection& batch, const Kids& batchKids, const Collection& single,
                           const Kids& singleKids, int existing, const std::string& what) {
    EXPECT_EQ(batchKids.ids(batch.children), singleKids.ids(single.children)) << what << ": children";
    // A child that leaves in a batch is not laid out again on its way out, as
    // single removals before its own would do; only the scene removes many
    // children at once, and it destroys them.
    for (size_t i = 0; i < batchKids.all.size(); ++i) {
        if (!batch.contains(batchKids.all[i].get()) && i < static_cast<size_t>(existing)) continue;
        Placement b = placementOf(*batchKids.all[i]), s = placementOf(*singleKids.all[i]);
        EXPECT_TRUE(b == s) << what << ", object " << i << ": batch " << describe(b) << ", one by one " << describe(s);
        EXPECT_EQ(batch.contains(batchKids.all[i].get()), single.contains(singleKids.all[i].get())) << what;
    }
    EXPECT_EQ(batch.pendingRegistration, single.pendingRegistration) << what;
}

struct ChildBatchCase {
    const char* what;
    int layout;
    int existing;                // children 0..existing-1 are there before the batch
    std::vector<int> batch;      // objects named by their index; kOutsider: an object in no collection
    bool removing;
};

TEST(ChildBatchTest, ABatchLeavesTheCollectionAsSingleCallsWould) {
    const ChildBatchCase cases[] = {
        {"twenty added to a spiral",
         LayoutSpiral,
         5,
         {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
         false},
        {"added to a grid, with duplicates and children already there", LayoutGrid, 3, {3, 1, 4, 3, 5, 0, 6}, false},
        {"the first children of an empty grid", LayoutGrid, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"added without a layout", LayoutNone, 2, {2, 3, 2}, false},
        {"nothing new", LayoutSpiral, 4, {0, 3, 3}, false},
        {"scattered from a grid", LayoutGrid, 30, {29, 3, 17, 4, 0, 11, 12}, true},
        {"the front of a spiral, with duplicates", LayoutSpiral, 12, {0, 1, 0, 5, 1}, true},
        {"objects that are not children", LayoutGrid, 10, {kOutsider, 12, 3}, true},
        {"all of them", LayoutSpiral, 6, {5, 4, 3, 2, 1, 0}, true},
        {"none of them", LayoutGrid, 6, {kOutsider, 7}, true},
    };
    for (const ChildBatchCase& c : cases) {
        Kids batchKids(40), singleKids(40);
        Collection batch(&batchKids.parent), single(&singleKids.parent);
        for (int i = 0; i < c.existing; ++i) {
            batch.addChild(batchKids.all[i].get());
            single.addChild(singleKids.all[i].get());
        }
        chooseLayout(batch, c.layout);
        chooseLayout(single, c.layout);
        batch.pendingRegistration = single.pendingRegistration = false;

        size_t singleCount = 0;
        for (WorldObject* object : singleKids.pick(c.batch))
            singleCount += c.removing ? single.removeChild(object) : single.addChild(object);
        std::vector<WorldObject*> objects = batchKids.pick(c.batch);
        size_t batchCount = c.removing ? batch.removeChildren(objects) : batch.addChildren(objects);

        EXPECT_EQ(batchCount, singleCount) << c.what;
        expectSameCollections(batch, batchKids, single, singleKids, c.existing, c.what);
    }
}

// ---------------------------------------------------------------- the scene

// The same world built twice, with every object named by its index so that
// two copies can be compared after some of their objects are gone.
//   0 parent of A (grid): children 1 2 3 4, and 12 added after registration
//   5 parent of B (spiral): children 6 7 3       (3 belongs to A and B)
//   3 parent of C (grid): children 8 9, registered twice
//   10 11 loose; the pick queue holds 2 10 2 5
struct World {
    Scene scene;
    std::vector<WorldObject*> objects;  // by index; some destroyed once deleted
    std::unordered_map<const WorldObject*, int> index;
    std::vector<std::unique_ptr<Collection>> records;
    std::unique_ptr<WorldObject> outsider;

    explicit World(Camera* camera) : scene(camera) {
        for (int i = 0; i < 13; ++i) {
            objects.push_back(newDocument(camera, 7.5f * static_cast<float>(i % 4), 2.0f + static_cast<float>(i),
                                          -1.5f * static_cast<float>(i)));
            index[objects.back()] = i;
        }
        for (int i = 0; i < 12; ++i) scene.addObject(objects[i]);
        Collection* a = collection(0, LayoutGrid, {1, 2, 3, 4});
        Collection* b = collection(5, LayoutSpiral, {6, 7, 3});
        Collection* c = collection(3, LayoutGrid, {8, 9});
        scene.registerCollection(a);
        scene.registerCollection(b);
        scene.registerCollection(c);
        scene.registerCollection(c);
        a->addChild(objects[12]);  // not yet a world object
        scene.pickResults = {objects[2], objects[10], objects[2], objects[5]};
        outsider.reset(newDocument(camera, 1, 1, 1));
        index[outsider.get()] = kOutsider;
        for (WorldObject* object : objects) object->animating = false;  // so that a new layout shows
    }
    ~World() {
        // The pending child is not the scene's yet.
        if (std::find(scene.objects.begin(), scene.objects.end(), objects[12]) == scene.objects.end())
            delete objects[12];
    }

    Collection* collection(int parent, int layout, const std::vector<int>& children) {
        records.push_back(std::make_unique<Collection>(objects[parent]));
        Collection* made = records.back().get();
        chooseLayout(*made, layout);
        for (int child : children) made->addChild(objects[child]);
        return made;
    }
    std::vector<WorldObject*> pick(const std::vector<int>& ids) const {
        std::vector<WorldObject*> picked;
        for (int id : ids) picked.push_back(id == kOutsider ? outsider.get() : objects[id]);
        return picked;
    }
    std::vector<int> ids(const std::deque<WorldObject*>& list) const {
        std::vector<int> named;
        for (const WorldObject* object : list) named.push_back(index.at(object));
        return named;
    }
    std::vector<int> registry() const {
        std::vector<int> parents;
        for (const Collection* collection : scene.collections) parents.push_back(index.at(collection->parent));
        return parents;
    }
};

// Objects only leave the world by deletion, so an object that was in it and
// is no more was destroyed; every other one can still be read.
void expectSameWorlds(const World& batch, const World& single, const std::string& what) {
    EXPECT_EQ(batch.ids(batch.scene.objects), single.ids(single.scene.objects)) << what << ": objects";
    EXPECT_EQ(batch.registry(), single.registry()) << what << ": registered collections";
    EXPECT_EQ(batch.ids(batch.scene.pickResults), single.ids(single.scene.pickResults)) << what << ": pick results";
    for (size_t i = 0; i < batch.records.size(); ++i)
        EXPECT_EQ(batch.ids(batch.records[i]->children), single.ids(single.records[i]->children))
            << what << ": children of collection " << i;
    std::vector<int> alive = batch.ids(batch.scene.objects);
    alive.push_back(12);
    for (int id : alive) {
        Placement b = placementOf(*batch.objects[id]), s = placementOf(*single.objects[id]);
        EXPECT_TRUE(b == s) << what << ", object " << id << ": batch " << describe(b) << ", one by one " << describe(s);
    }
}

// Deleting one object as the design describes it: out of the object list
// (the others keep their order); then every registered collection, the count
// read afresh, loses it as a child (and is laid out again if it was one) and
// leaves the registry if the object is its parent, the next one taking its
// place; then out of the pick results, which must never point to a destroyed
// object; then destroyed.
bool deleteByDesign(Scene& scene, WorldObject* object) {
    auto found = std::find(scene.objects.begin(), scene.objects.end(), object);
    if (found == scene.objects.end()) return false;
    scene.objects.erase(found);
    for (size_t i = 0; i < scene.collections.size();) {
        Collection* collection = scene.collections[i];
        collection->removeChild(object);
        if (collection->parent == object)
            scene.collections.erase(scene.collections.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    scene.pickResults.erase(std::remove(scene.pickResults.begin(), scene.pickResults.end(), object),
                            scene.pickResults.end());
    delete object;
    return true;
}

struct DeletionCase {
    const char* what;
    std::vector<int> deleted;  // in this order
};

const DeletionCase kDeletions[] = {
    {"loose objects", {10, 11}},
    {"one child", {4}},
    {"scattered children of one collection", {4, 2}},
    {"children of two collections that share one, A last", {6, 1}},
    {"children of two collections that share one, B last", {1, 6}},
    {"duplicates", {2, 2, 10, 2}},
    {"objects not in the world", {kOutsider, 12, 4, kOutsider}},
    {"a parent among the deleted", {0, 10}},
    {"children deleted before and after their parent", {1, 0, 2}},
    {"a parent of one collection that is a child of two", {3}},
    {"a parent, then its children, then a shared one", {5, 7, 3, 1}},
    {"everything", {9, kOutsider, 3, 11, 0, 6, 2, 2, 5, 10, 1, 8, 12, 7, 4}},
};

struct DeletionTest : SceneTest {};

TEST_F(DeletionTest, DeletingInOneBatchEqualsDeletingOneByOne) {
    for (const DeletionCase& c : kDeletions) {
        World batch(&camera), single(&camera);
        size_t singleCount = 0;
        for (WorldObject* object : single.pick(c.deleted)) singleCount += deleteByDesign(single.scene, object);
        EXPECT_EQ(batch.scene.deleteObjects(batch.pick(c.deleted)), singleCount) << c.what;
        expectSameWorlds(batch, single, c.what);
    }
}

// The single operation keeps its answer: false, and nothing changed, for an
// object that is not in the world.
TEST_F(DeletionTest, DeletingWhatIsNotInTheWorldReportsFalse) {
    World world(&camera);
    std::vector<int> before = world.ids(world.scene.objects);
    EXPECT_FALSE(world.scene.deleteObject(world.outsider.get()));
    EXPECT_FALSE(world.scene.deleteObject(world.objects[12])) << "a child that is not a world object yet";
    EXPECT_EQ(world.scene.deleteObjects({}), 0u);
    EXPECT_EQ(world.ids(world.scene.objects), before);
    EXPECT_EQ(world.registry(), (std::vector<int>{0, 5, 3, 3}));
    EXPECT_FALSE(world.objects[6]->animating) << "no collection laid out again";
}

// ---------------------------------------------------------------- the selection

// The Delete key's path through the controller, against the design's steps
// for one selected object at a time: make the children of every collection
// it is the parent of world objects, delete it, drop those collections.
struct SelectionWorld {
    Camera* camera;
    Scene scene;
    WorldContext context;
    InteractionController controller;
    std::vector<WorldObject*> objects;
    std::unordered_map<const WorldObject*, int> index;

    // 0 parent of A (spiral): children 1 2, then 3 4 still waiting
    // 5 parent of B (grid): children 6 2, then 7 still waiting
    // 10 parent of C (grid): children 11 12, the later one made a world
    //    object by a frame, as the render's collection pass does
    // 8 9 loose
    explicit SelectionWorld(Camera* worldCamera)
        : camera(worldCamera), scene(worldCamera), context{&scene, worldCamera}, controller(&context) {
        for (int i = 0; i < 13; ++i) {
            objects.push_back(newDocument(camera, 5.0f * static_cast<float>(i), 3.0f + static_cast<float>(i % 3), 0));
            index[objects.back()] = i;
        }
        for (int i : {0, 5, 8, 9, 10}) scene.addObject(objects[i]);
        Collection* a = make(0, LayoutSpiral, {1, 2});
        Collection* b = make(5, LayoutGrid, {6, 2});
        a->addChild(objects[3]);
        a->addChild(objects[4]);
        b->addChild(objects[7]);
        Collection* c = make(10, LayoutGrid, {11});
        c->addChild(objects[12]);
        scene.addObjects(c->children);
        c->pendingRegistration = false;
        controller.menuCollection = b;
        controller.collectionMenuOpen = true;
        for (WorldObject* object : objects) object->animating = false;
    }
    // Children still waiting for a frame are freed by the controller as it goes.
    Collection* make(int parent, int layout, const std::vector<int>& children) {
        auto* collection = new Collection(objects[parent]);
        chooseLayout(*collection, layout);
        for (int child : children) collection->addChild(objects[child]);
        scene.registerCollection(collection);
        controller.collections.push_back(collection);
        return collection;
    }
    void select(const std::vector<int>& ids) {
        controller.selected.clear();
        for (int id : ids) controller.selected.push_back(objects[id]);
    }
    void deleteOneByOne() {
        for (WorldObject* object : controller.selected) {
            std::vector<Collection*> orphaned;
            for (Collection* collection : controller.collections)
                if (collection->parent == object) orphaned.push_back(collection);
            for (Collection* collection : orphaned)
                for (WorldObject* child : collection->children) scene.addObject(child);
            deleteByDesign(scene, object);
            for (Collection* collection : orphaned) controller.dropCollection(collection);
        }
        controller.selected.clear();
    }
    std::vector<int> ids(const std::deque<WorldObject*>& list) const {
        std::vector<int> named;
        for (const WorldObject* object : list) named.push_back(index.at(object));
        return named;
    }
    std::vector<int> parents(const std::deque<Collection*>& list) const {
        std::vector<int> named;
        for (const Collection* collection : list) named.push_back(index.at(collection->parent));
        return named;
    }
};

struct SelectionDeletionTest : SceneTest {};

TEST_F(SelectionDeletionTest, DeletingTheSelectionEqualsDeletingItsObjectsOneByOne) {
    const DeletionCase cases[] = {
        {"a parent whose children are still waiting", {0}},
        {"two parents, the later collection's first", {5, 0}},
        {"a child before its parent and the parent", {1, 0}},
        {"a shared child, then both parents", {2, 0, 5}},
        {"loose objects and a child", {9, 6, 8}},
        {"a parent whose children are all world objects", {10}},
        {"a registered child, then its parent, then a waiting parent", {12, 10, 0}},
        {"everything in the world", {8, 2, 5, 1, 9, 0, 6, 11, 10, 12}},
    };
    for (const DeletionCase& c : cases) {
        SelectionWorld batch(&camera), single(&camera);
        batch.select(c.deleted);
        single.select(c.deleted);
        batch.controller.deleteSelection();
        single.deleteOneByOne();

        EXPECT_TRUE(batch.controller.selected.empty()) << c.what;
        EXPECT_EQ(batch.ids(batch.scene.objects), single.ids(single.scene.objects)) << c.what << ": objects";
        EXPECT_EQ(batch.parents(batch.scene.collections), single.parents(single.scene.collections)) << c.what;
        EXPECT_EQ(batch.parents(batch.controller.collections), single.parents(single.controller.collections))
            << c.what;
        EXPECT_EQ(batch.controller.menuCollection == nullptr, single.controller.menuCollection == nullptr) << c.what;
        EXPECT_EQ(batch.controller.collectionMenuOpen, single.controller.collectionMenuOpen) << c.what;
        for (WorldObject* object : single.scene.objects) {
            int id = single.index.at(object);
            Placement b = placementOf(*batch.objects[id]), s = placementOf(*object);
            EXPECT_TRUE(b == s) << c.what << ", object " << id << ": batch " << describe(b) << ", one by one "
                                << describe(s);
        }
    }
}

}  // namespace
