#include "scene/scene.h"

#include <IL/il.h>

#include <algorithm>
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

bool Scene::deleteObject(WorldObject* object) {
    auto found = std::find(objects.begin(), objects.end(), object);
    if (found == objects.end()) return false;
    objects.erase(found);

    // The count is read afresh: removing a collection moves the next one into
    // the freed place, and that one must be visited too.
    for (size_t i = 0; i < collections.size();) {
        Collection* collection = collections[i];
        collection->removeChild(object);
        if (collection->parent == object)
            removeCollection(collection);
        else
            ++i;
    }

    // A queued pick result must never point to a destroyed object.
    pickResults.erase(std::remove(pickResults.begin(), pickResults.end(), object), pickResults.end());

    delete object;
    return true;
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
