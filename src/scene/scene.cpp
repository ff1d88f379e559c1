#include "scene/scene.h"

#include <IL/il.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "scene/collection.h"
#include "scene/world_object.h"

Scene::Scene(Camera* camera) : camera(camera), hudLines(kHudLineCount) {
    // The texture loader relies on the image library being initialised once.
    ilInit();
}

Scene::~Scene() {
    for (WorldObject* object : objects) delete object;
}

bool Scene::addObject(WorldObject* object) {
    if (std::find(objects.begin(), objects.end(), object) != objects.end()) return false;
    objects.push_back(object);
    return true;
}

void Scene::addObjects(const std::deque<WorldObject*>& candidates) {
    if (candidates.empty()) return;
    std::unordered_set<WorldObject*> present(objects.begin(), objects.end());
    for (WorldObject* candidate : candidates)
        if (present.insert(candidate).second) objects.push_back(candidate);
}

namespace {

// Each doomed object's place in the order of deletion.
using DeletionOrder = std::unordered_map<const WorldObject*, size_t>;
const size_t kNotInWorld = static_cast<size_t>(-1);

// The candidates that are world objects, each once, in the candidates' order,
// taken out of `objects` in one pass that keeps the others' order.
std::vector<WorldObject*> takeOutOfWorld(std::deque<WorldObject*>& objects, const std::vector<WorldObject*>& candidates,
                                         DeletionOrder& order) {
    std::vector<WorldObject*> doomed;
    if (candidates.size() == 1) {
        auto found = std::find(objects.begin(), objects.end(), candidates.front());
        if (found == objects.end()) return doomed;
        objects.erase(found);
        doomed.push_back(candidates.front());
    } else {
        for (WorldObject* candidate : candidates) order.emplace(candidate, kNotInWorld);
        objects.erase(std::remove_if(objects.begin(), objects.end(),
                                     [&](WorldObject* object) {
                                         auto found = order.find(object);
                                         if (found == order.end()) return false;
                                         found->second = 0;
                                         return true;
                                     }),
                      objects.end());
        for (WorldObject* candidate : candidates) {
            auto found = order.find(candidate);
            if (found->second != 0) continue;  // not in the world, or already taken
            found->second = kNotInWorld;
            doomed.push_back(candidate);
        }
    }
    order.clear();
    for (size_t i = 0; i < doomed.size(); ++i) order.emplace(doomed[i], i);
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
                         const DeletionOrder& order) {
    ChildRemoval removal{0, registryIndex, collection, {}};
    auto parent = order.find(collection->parent);
    size_t until = parent == order.end() ? doomed.size() : parent->second + 1;
    if (until <= collection->children.size()) {
        for (size_t i = 0; i < until; ++i)
            if (collection->contains(doomed[i])) {
                removal.leaving.push_back(doomed[i]);
                removal.lastDeletion = i;
            }
    } else {
        for (WorldObject* child : collection->children) {
            auto found = order.find(child);
            if (found == order.end() || found->second >= until) continue;
            removal.leaving.push_back(child);
            removal.lastDeletion = std::max(removal.lastDeletion, found->second);
        }
    }
    return removal;
}

// Laid out in the order in which single deletions would have laid each one out
// for the last time, so a child of two collections keeps the targets of the
// later one.
void takeOutOfCollections(std::deque<Collection*>& collections, const std::vector<WorldObject*>& doomed,
                          const DeletionOrder& order) {
    std::vector<ChildRemoval> removals;
    std::unordered_set<const Collection*> visited;
    for (size_t i = 0; i < collections.size(); ++i) {
        if (!visited.insert(collections[i]).second) continue;
        ChildRemoval removal = removalFrom(collections[i], i, doomed, order);
        if (!removal.leaving.empty()) removals.push_back(std::move(removal));
    }
    std::sort(removals.begin(), removals.end(), [](const ChildRemoval& a, const ChildRemoval& b) {
        return a.lastDeletion != b.lastDeletion ? a.lastDeletion < b.lastDeletion : a.registryIndex < b.registryIndex;
    });
    for (ChildRemoval& removal : removals) removal.collection->removeChildren(removal.leaving);

    collections.erase(std::remove_if(collections.begin(), collections.end(),
                                     [&](const Collection* collection) { return order.count(collection->parent) != 0; }),
                      collections.end());
}

}  // namespace

bool Scene::deleteObject(WorldObject* object) { return deleteObjects({object}) == 1; }

size_t Scene::deleteObjects(const std::vector<WorldObject*>& candidates) {
    DeletionOrder order;
    std::vector<WorldObject*> doomed = takeOutOfWorld(objects, candidates, order);
    if (doomed.empty()) return 0;
    takeOutOfCollections(collections, doomed, order);
    // A queued pick result must never point to a destroyed object.
    pickResults.erase(std::remove_if(pickResults.begin(), pickResults.end(),
                                     [&](const WorldObject* result) { return order.count(result) != 0; }),
                      pickResults.end());
    for (WorldObject* object : doomed) delete object;
    return doomed.size();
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
