#include "scene/scene.h"

#include <IL/il.h>

#include <algorithm>
#include <mutex>

#include "assets/image_decode.h"
#include "scene/collection.h"
#include "scene/pointer_table.h"
#include "scene/world_object.h"

Scene::Scene(Camera* camera) : camera(camera), hudLines(kHudLineCount) {
    // The texture loader relies on the image library being initialised once;
    // a decode on another thread may be inside it already.
    std::lock_guard<std::mutex> devil(devilMutex());
    ilInit();
}

Scene::~Scene() {
    for (WorldObject* object : objects) delete object;
    if (pickQuadList != 0) glDeleteLists(pickQuadList, 1);
}

bool Scene::addObject(WorldObject* object) {
    if (std::find(objects.begin(), objects.end(), object) != objects.end()) return false;
    objects.push_back(object);
    return true;
}

void Scene::addObjects(const std::deque<WorldObject*>& candidates) {
    if (candidates.empty()) return;
    PointerTable present(objects.size() + candidates.size(), false);
    for (const WorldObject* object : objects) present.insert(object);
    for (WorldObject* candidate : candidates)
        if (present.insert(candidate)) objects.push_back(candidate);
}

namespace {

// A candidate's entry in the table of a deletion: not in the world, found in
// it, and then the doomed object's place in the order of deletion.
const size_t kNotInWorld = static_cast<size_t>(-1);
const size_t kInWorld = static_cast<size_t>(-2);

size_t placeOf(const PointerTable& order, const void* object) {
    const size_t* place = order.find(object);
    return place ? *place : kNotInWorld;
}

// The candidates that are world objects, each once, in the candidates' order,
// taken out of `objects` in one pass that keeps the others' order; `inWorldOrder`
// gets the same objects in the order they stood in the world.
std::vector<WorldObject*> takeOutOfWorld(std::deque<WorldObject*>& objects, const std::vector<WorldObject*>& candidates,
                                         PointerTable& order, std::vector<WorldObject*>& inWorldOrder) {
    std::vector<WorldObject*> doomed;
    if (candidates.size() == 1) {
        auto found = std::find(objects.begin(), objects.end(), candidates.front());
        if (found == objects.end()) return doomed;
        objects.erase(found);
        doomed.push_back(candidates.front());
        order.insert(candidates.front(), 0);
        inWorldOrder = doomed;
        return doomed;
    }
    for (WorldObject* candidate : candidates) order.insert(candidate, kNotInWorld);
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](WorldObject* object) {
                                     size_t* state = order.find(object);
                                     if (!state) return false;
                                     *state = kInWorld;
                                     inWorldOrder.push_back(object);
                                     return true;
                                 }),
                  objects.end());
    for (WorldObject* candidate : candidates) {
        size_t* state = order.find(candidate);
        if (*state != kInWorld) continue;  // not in the world, or placed already
        *state = doomed.size();
        doomed.push_back(candidate);
    }
    return doomed;
}

struct ChildRemoval {
    size_t lastDeletion;  // the place of the last of its children in the order of deletion
    size_t registryIndex;
    Collection* collection;
    std::vector<WorldObject*> leaving;
};

// What single deletions would take from this collection: its children deleted
// before its parent leaves the registry, the parent's own deletion included.
ChildRemoval removalFrom(Collection* collection, size_t registryIndex, const std::vector<WorldObject*>& doomed,
                         const PointerTable& order) {
    ChildRemoval removal{0, registryIndex, collection, {}};
    size_t parent = placeOf(order, collection->parent);
    size_t until = parent == kNotInWorld ? doomed.size() : parent + 1;
    if (until <= collection->children.size()) {
        for (size_t i = 0; i < until; ++i)
            if (collection->contains(doomed[i])) {
                removal.leaving.push_back(doomed[i]);
                removal.lastDeletion = i;
            }
    } else {
        for (WorldObject* child : collection->children) {
            size_t place = placeOf(order, child);
            if (place >= until) continue;
            removal.leaving.push_back(child);
            removal.lastDeletion = std::max(removal.lastDeletion, place);
        }
    }
    return removal;
}

// Laid out in the order in which single deletions would have laid each one out
// for the last time, so a child of two collections keeps the targets of the
// later one.
void takeOutOfCollections(std::deque<Collection*>& collections, const std::vector<WorldObject*>& doomed,
                          const PointerTable& order) {
    std::vector<ChildRemoval> removals;
    PointerTable visited(collections.size(), false);
    for (size_t i = 0; i < collections.size(); ++i) {
        // A collection registered twice: single deletions find nothing in it the second time.
        if (!visited.insert(collections[i])) continue;
        ChildRemoval removal = removalFrom(collections[i], i, doomed, order);
        if (!removal.leaving.empty()) removals.push_back(std::move(removal));
    }
    std::sort(removals.begin(), removals.end(), [](const ChildRemoval& a, const ChildRemoval& b) {
        return a.lastDeletion != b.lastDeletion ? a.lastDeletion < b.lastDeletion : a.registryIndex < b.registryIndex;
    });
    for (ChildRemoval& removal : removals) removal.collection->removeChildren(removal.leaving);

    auto orphaned = [&](const Collection* collection) { return placeOf(order, collection->parent) != kNotInWorld; };
    collections.erase(std::remove_if(collections.begin(), collections.end(), orphaned), collections.end());
}

}  // namespace

bool Scene::deleteObject(WorldObject* object) { return deleteObjects({object}) == 1; }

std::vector<WorldObject*> Scene::detachObjects(const std::vector<WorldObject*>& candidates) {
    PointerTable order(candidates.size());
    std::vector<WorldObject*> inWorldOrder;
    std::vector<WorldObject*> doomed = takeOutOfWorld(objects, candidates, order, inWorldOrder);
    if (doomed.empty()) return inWorldOrder;
    takeOutOfCollections(collections, doomed, order);
    // A queued pick result must never point to an object out of the world.
    pickResults.erase(std::remove_if(pickResults.begin(), pickResults.end(),
                                     [&](const WorldObject* result) { return placeOf(order, result) != kNotInWorld; }),
                      pickResults.end());
    return inWorldOrder;
}

size_t Scene::deleteObjects(const std::vector<WorldObject*>& candidates) {
    std::vector<WorldObject*> detached = detachObjects(candidates);
    // In the world's order, which is mostly the order they were made in: the
    // driver releases their display lists faster that way than scattered.
    for (WorldObject* object : detached) delete object;
    return detached.size();
}

bool Scene::registerCollection(Collection* collection) {
    addObject(collection->parent);
    addObjects(collection->children);
    collections.push_back(collection);
    return true;
}

bool Scene::removeCollection(Collection* collection) {
    auto found = std::find(collections.begin(), collections.end(), collection);
    if (found == collections.end()) return false;
    collections.erase(found);
    return true;
}

WorldObject* Scene::popPickResult() {
    if (pickResults.empty()) return nullptr;
    WorldObject* oldest = pickResults.front();
    pickResults.pop_front();
    return oldest;
}
