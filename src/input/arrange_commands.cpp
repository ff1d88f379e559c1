// Arranging a world of files: "Arrange by Name", "by Date" and "by Size" lay
// its free documents out again, and "Group Selected" (Ctrl+G) makes a
// collection of the selected ones. Each is one step of the history.
#include <GL/glut.h>

#include <unordered_map>
#include <unordered_set>

#include "input/interaction_controller.h"
#include "scene/collection.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

namespace {

const char* const kGroupLabel = "Group Selected";
const char* const kTooFewToGroup = "Group Selected: select two or more documents";

// Where it stands once its glide, if any, has ended.
Point3 restingPlace(const WorldObject& object) {
    if (object.animating) return {object.targetX, object.targetY, object.targetZ};
    return {object.x, object.y, object.z};
}

void glideTo(WorldObject& object, const Point3& place) {
    Point3 now = restingPlace(object);
    if (now.x == place.x && now.y == place.y && now.z == place.z) return;
    object.targetX = place.x;
    object.targetY = place.y;
    object.targetZ = place.z;
    object.animating = true;
}

using ParentIndex = std::unordered_multimap<const WorldObject*, Collection*>;

ParentIndex collectionsByParent(const Scene& scene) {
    ParentIndex index;
    for (Collection* collection : scene.collections) index.emplace(collection->parent, collection);
    return index;
}

// A parent that moves takes its collection's children along by as much, and
// theirs, so that every layout stays whole around its parent. Each object
// moves once, whatever collections it is in.
void carryChildren(const WorldObject& parent, const Point3& shift, const ParentIndex& parents, WorldHistory& history,
                   std::unordered_set<const WorldObject*>& moved) {
    auto range = parents.equal_range(&parent);
    for (auto entry = range.first; entry != range.second; ++entry) {
        for (WorldObject* child : entry->second->children) {
            if (!moved.insert(child).second) continue;
            history.touch(child);
            Point3 from = restingPlace(*child);
            glideTo(*child, {from.x + shift.x, from.y + shift.y, from.z + shift.z});
            carryChildren(*child, shift, parents, history, moved);
        }
    }
}

void glideCarrying(WorldObject& object, const Point3& place, const ParentIndex& parents, WorldHistory& history,
                   std::unordered_set<const WorldObject*>& moved) {
    moved.insert(&object);
    history.touch(&object);
    Point3 from = restingPlace(object);
    glideTo(object, place);
    carryChildren(object, {place.x - from.x, place.y - from.y, place.z - from.z}, parents, history, moved);
}

}  // namespace

void InteractionController::arrangeDocuments(ArrangeOrder order, const char* label) {
    Scene& scene = *context->scene;
    std::unordered_set<const WorldObject*> children;
    for (const Collection* collection : scene.collections) children.insert(collection->children.begin(),
                                                                           collection->children.end());
    std::vector<WorldObject*> free;
    std::vector<ArrangeKey> keys;
    for (WorldObject* object : scene.objects) {
        if (object->kind != ObjectKind::Document || children.count(object)) continue;
        free.push_back(object);
        keys.push_back(arrangeKeyOf(object->sourcePath));
    }
    std::vector<std::size_t> positions = arrangedOrder(keys, order);

    history.begin(label, false);
    history.expect(scene.objects.size());
    ParentIndex parents = collectionsByParent(scene);
    std::unordered_set<const WorldObject*> moved;
    // The gallery's places from its first on, those its files' documents took at opening.
    for (std::size_t slot = 0; slot < positions.size(); ++slot)
        glideCarrying(*free[positions[slot]], scene.gallery.place(slot), parents, history, moved);
    history.end();
}

// The grouped documents leave the collections they were children of (the
// parent too), except the parent's own collection, which the others join.
void InteractionController::groupSelected(const std::vector<WorldObject*>& chosen) {
    Scene& scene = *context->scene;
    std::unordered_set<const WorldObject*> inWorld(scene.objects.begin(), scene.objects.end());
    std::vector<WorldObject*> documents;
    for (WorldObject* object : chosen)
        if (object->kind == ObjectKind::Document && inWorld.count(object)) documents.push_back(object);
    if (documents.size() < 2) {
        context->setHudLine(kTooFewToGroup, kHistoryLine);
        return;
    }
    WorldObject* parent = documents.front();
    std::vector<WorldObject*> members(documents.begin() + 1, documents.end());
    Collection* own = nullptr;
    for (Collection* collection : scene.collections)
        if (collection->parent == parent) own = collection;

    history.begin(kGroupLabel, own == nullptr);
    std::vector<std::pair<Collection*, std::vector<WorldObject*>>> leaving;
    for (Collection* collection : scene.collections) {
        if (collection == own) continue;
        std::vector<WorldObject*> out;
        for (WorldObject* document : documents)
            if (collection->contains(document)) out.push_back(document);
        if (out.empty()) continue;
        history.touchCollection(collection);
        leaving.emplace_back(collection, out);
    }
    if (own) history.touchCollection(own);
    history.touch(parent);
    ParentIndex parents = collectionsByParent(scene);
    std::vector<Point3> from;
    for (WorldObject* member : members) {
        history.touch(member);
        from.push_back(restingPlace(*member));
    }
    history.notePlaces();

    for (auto& [collection, out] : leaving) collection->removeChildren(out);
    if (!own) {
        own = new Collection(parent);
        history.touchNewCollection(own);
        scene.registerCollection(own);
        collections.push_back(own);
    }
    own->addChildren(members);
    own->layoutGrid();
    // A member that is itself a parent takes its children to its cell.
    std::unordered_set<const WorldObject*> moved(documents.begin(), documents.end());
    for (std::size_t i = 0; i < members.size(); ++i) {
        Point3 to = restingPlace(*members[i]);
        carryChildren(*members[i], {to.x - from[i].x, to.y - from[i].y, to.z - from[i].z}, parents, history, moved);
    }
    history.end();
}

bool InteractionController::groupKey(const KeyEvent& key) {
    if (!worldOfFiles || key.binding != 'g' || !(key.modifiers & GLUT_ACTIVE_CTRL)) return false;
    groupSelected(selected);
    return true;
}
