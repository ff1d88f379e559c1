/*
 * Turns the folders inside a given folder into parent-and-children groups, once over the live
 * scene objects and once over plain document indices. Both passes first build a map from path to
 * document, then walk the folders in the order given, so a document listed by two folders goes to
 * the first that can take it. The scene pass reads membership back from scene.collections, so a
 * new collection has to be registered before the next folder is looked at. The index pass keeps
 * its own set of claimed indices for the same purpose.
 */
#include "app/folder_collections.h"

#include <map>
#include <set>
#include <string>

#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

bool inAnyCollection(const Scene& scene, const WorldObject* object) {
    for (const Collection* collection : scene.collections)
        if (collection->parent == object || collection->contains(object)) return true;
    return false;
}

Collection* collectionOf(const Scene& scene, const WorldObject* parent) {
    for (Collection* collection : scene.collections)
        if (collection->parent == parent) return collection;
    return nullptr;
}

}  // namespace

void collectSubFolders(const std::vector<SubFolder>& subFolders, Scene& scene, std::deque<Collection*>& owned) {
    // emplace keeps the first entry for a path: when a file has two documents, only the one
    // earlier in scene.objects can become a parent or child here.
    std::map<std::string, WorldObject*> byFile;
    for (WorldObject* object : scene.objects)
        if (object->kind == ObjectKind::Document && !object->sourcePath.empty())
            byFile.emplace(object->sourcePath, object);
    for (const SubFolder& sub : subFolders) {
        auto found = byFile.find(sub.folder);
        if (found == byFile.end()) continue;  // deleted: its documents stand on their own
        WorldObject* parent = found->second;
        std::vector<WorldObject*> children;
        for (const std::string& file : sub.files) {
            auto child = byFile.find(file);
            if (child != byFile.end() && child->second != parent && !inAnyCollection(scene, child->second))
                children.push_back(child->second);
        }
        Collection* collection = collectionOf(scene, parent);
        if (collection) {
            collection->addChildren(children);  // in the layout it has
            continue;
        }
        if (inAnyCollection(scene, parent)) continue;  // moved into another collection: left there
        collection = new Collection(parent);
        collection->addChildren(children);
        collection->layoutGrid();
        scene.registerCollection(collection);
        owned.push_back(collection);
    }
}

std::vector<GalleryGroup> galleryGroupsOf(const std::vector<std::string>& documents,
                                          const std::vector<SubFolder>& subFolders) {
    std::map<std::string, std::size_t> indexOf;
    for (std::size_t i = 0; i < documents.size(); ++i) indexOf.emplace(documents[i], i);
    std::vector<GalleryGroup> groups;
    std::set<std::size_t> grouped;
    for (const SubFolder& sub : subFolders) {
        auto parent = indexOf.find(sub.folder);
        if (parent == indexOf.end() || grouped.count(parent->second)) continue;
        GalleryGroup group{parent->second, {}};
        // With documents {a, d, d/x} and a folder d holding d/x, the group is parent 1 with
        // children {2}. The insert comes last in the test, so an index is claimed only once it is
        // known to exist and not to be the parent.
        for (const std::string& file : sub.files) {
            auto child = indexOf.find(file);
            if (child == indexOf.end() || child->second == group.parent || !grouped.insert(child->second).second)
                continue;
            group.children.push_back(child->second);
        }
        // Claiming the parent too stops a later folder from taking it as a child.
        grouped.insert(group.parent);
        groups.push_back(group);
    }
    return groups;
}
