/*
 * Records each change as a pair of poses per touched object and collection, and moves the world
 * between the two sides on undo and redo. begin() opens a step at the back of `steps`, the touch
 * functions store the side before, markGone() flags what leaves, and end() reads the side after
 * and keeps or drops the step. `doneCount` splits `steps` into applied ones and redoable ones, and
 * apply() carries a step across in either direction. An object present on only one side belongs to
 * the step while the world stands on the other, and release() then deletes it.
 */
#include "scene/world_history.h"

#include <algorithm>
#include <utility>

#include "assets/image_decode.h"
#include "assets/texture_registry.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

// Copies the plain fields only and leaves `present`, `inScene` and `place` alone. end() depends on
// that: it reads into a pose whose `present` markGone() may already have cleared.
void readFields(const WorldObject& object, ObjectPose& pose) {
    pose.x = object.x;
    pose.y = object.y;
    pose.z = object.z;
    pose.targetX = object.targetX;
    pose.targetY = object.targetY;
    pose.targetZ = object.targetZ;
    pose.animating = object.animating;
    pose.scale = object.scale;
    std::copy(object.baseColor, object.baseColor + 4, pose.baseColor);
}

void writeFields(const ObjectPose& pose, WorldObject& object) {
    object.x = pose.x;
    object.y = pose.y;
    object.z = pose.z;
    object.targetX = pose.targetX;
    object.targetY = pose.targetY;
    object.targetZ = pose.targetZ;
    object.animating = pose.animating;
    object.scale = pose.scale;
    std::copy(pose.baseColor, pose.baseColor + 4, object.baseColor);
    // No tint survives a change: the selection's owner tints its objects again.
    object.restoreTint();
    // A drag step computed for the other side must not land on this one.
    object.dragPending = false;
    object.anchorPending = false;
}

// Returns the list's size when the item is absent. That happens for a collection that has left by
// the time end() runs, and does no harm because placeCollections() reads places only from a side
// where the collection is present.
template <typename List, typename T>
std::size_t indexIn(const List& list, const T* item) {
    return static_cast<std::size_t>(std::find(list.begin(), list.end(), item) - list.begin());
}

// Places the entries of `arriving` (place, item; by place) into `list` so that
// each stands at its place once all have arrived, the others keeping their order.
template <typename T>
void mergeAtPlaces(std::deque<T*>& list, std::vector<std::pair<std::size_t, T*>>& arriving) {
    if (arriving.empty()) return;
    // The merge below fills the result from front to back, so the arriving entries have to come in
    // ascending order of place.
    std::sort(arriving.begin(), arriving.end(),
              [](const std::pair<std::size_t, T*>& a, const std::pair<std::size_t, T*>& b) { return a.first < b.first; });
    std::deque<T*> merged;
    std::size_t from = 0;
    // With the list [A, C, E] and arrivals (1, B) and (3, D): A is copied to reach size 1, B goes
    // in, C is copied to reach size 3, D goes in, and E follows in the last loop, giving [A, B, C,
    // D, E]. A place beyond the end simply appends.
    for (const auto& [place, item] : arriving) {
        while (merged.size() < place && from < list.size()) merged.push_back(list[from++]);
        merged.push_back(item);
    }
    while (from < list.size()) merged.push_back(list[from++]);
    list.swap(merged);
}

// Only unlinks the pointers and keeps the order of the rest; deleting is left to
// HistoryStep::release().
template <typename T>
void takeOut(std::deque<T*>& list, const PointerTable& leaving) {
    if (leaving.count == 0) return;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const T* item) { return leaving.contains(item); }),
               list.end());
}

// An object out of the world keeps its share of its texture's overview alive
// (a full texture goes once nothing draws it).
std::size_t textureShareBytes(const WorldObject& object) {
    if (!object.ownsTexture || object.texture == 0) return 0;
    const SharedTexture* shared = theTextureRegistry().find(object.texture);
    if (!shared || shared->users == 0) return 0;
    TextureSides sides = textureSides(shared->imageWidth, shared->imageHeight, kOverviewSideLimit);
    // The products come before the divisions so that integer rounding loses little, and the first
    // cast keeps them out of int. Sides of 512 x 512 with two users give 262144 * 4 * 4 / 3 / 2 =
    // 699050 bytes.
    return std::size_t(sides.width) * std::size_t(sides.height) * 4 * 4 / 3 / shared->users;
}

// The values are matched by position, so their order has to follow the member order of
// WorldSwitches.
WorldSwitches switchesOf(const Scene& scene) { return {scene.skyTextured, scene.groundTextured, scene.groundLit}; }

}  // namespace

// `place` is left out on purpose of the comparison: an index that shifted only because other
// objects came or went does not make this object changed. The floats are compared exactly, so the
// smallest move counts.
bool ObjectPose::operator==(const ObjectPose& other) const {
    return x == other.x && y == other.y && z == other.z && targetX == other.targetX && targetY == other.targetY &&
           targetZ == other.targetZ && animating == other.animating && scale == other.scale &&
           std::equal(baseColor, baseColor + 4, other.baseColor) && present == other.present &&
           inScene == other.inScene;
}

// Ignores `pendingRegistration` and both places, so children being registered by a frame while the
// step was open do not count as a change.
bool CollectionPose::operator==(const CollectionPose& other) const {
    return children == other.children && layout == other.layout && present == other.present;
}

bool WorldSwitches::operator==(const WorldSwitches& other) const {
    return skyTextured == other.skyTextured && groundTextured == other.groundTextured && groundLit == other.groundLit;
}

// Counts whatever is present on one side only, whichever side the world is on now, so undoing a
// step does not alter its cost. It dereferences the objects, so it has to run while they are
// alive.
std::size_t HistoryStep::heldBytes() const {
    std::size_t bytes = sizeof(HistoryStep) + label.capacity() + objects.capacity() * sizeof(TouchedObject) +
                        collections.capacity() * sizeof(TouchedCollection);
    for (const TouchedObject& touched : objects)
        if (touched.before.present != touched.after.present)
            bytes += sizeof(WorldObject) + textureShareBytes(*touched.object);
    for (const TouchedCollection& touched : collections) {
        bytes += (touched.before.children.size() + touched.after.children.size()) * sizeof(WorldObject*);
        if (touched.before.present != touched.after.present) bytes += sizeof(Collection);
    }
    return bytes;
}

// `here` is the side the world is on and `there` the other one. A done deletion has the object
// present before and absent after, so it is deleted here; once undone, the object is back in the
// world and is left alone. For a step that created an object it is the reverse: only the undone
// step deletes it.
void HistoryStep::release() {
    for (TouchedCollection& touched : collections) {
        const CollectionPose& here = done ? touched.after : touched.before;
        const CollectionPose& there = done ? touched.before : touched.after;
        if (there.present && !here.present) delete touched.collection;
    }
    for (TouchedObject& touched : objects) {
        const ObjectPose& here = done ? touched.after : touched.before;
        const ObjectPose& there = done ? touched.before : touched.after;
        if (there.present && !here.present) delete touched.object;
    }
    objects.clear();
    collections.clear();
}

// If a step is still open, clear() closes it through end(), which reads the scene and the owner's
// list, so both have to outlive that call.
WorldHistory::~WorldHistory() { clear(); }

void WorldHistory::clear() {
    if (open) end();
    for (HistoryStep& step : steps) step.release();
    steps.clear();
    dropRedoable();
    doneCount = 0;
    heldBytes = 0;
}

// Has to come before the first begin(), which reads the scene's switches through this pointer.
void WorldHistory::attach(Scene* world, std::deque<Collection*>* owner) {
    scene = world;
    ownerCollections = owner;
}

void WorldHistory::dropRedoable() {
    for (HistoryStep& step : parked) {
        // The min keeps the unsigned total from wrapping below zero. Undone steps stay counted in
        // `heldBytes` while parked, so their share is taken off only here.
        heldBytes -= std::min(heldBytes, step.bytes);
        step.release();
    }
    parked.clear();
}

void WorldHistory::begin(const std::string& label, bool structural) {
    if (open) end();
    // Set aside until the step turns out to change something: a command that
    // changes nothing (Delete with nothing selected) takes no redo away.
    while (steps.size() > doneCount) {
        // Taking from the back and adding at the front keeps the order: steps [A, B, C] with one
        // done become [A] and parked [B, C], which end() can append again as they are.
        parked.push_front(std::move(steps.back()));
        steps.pop_back();
    }
    steps.emplace_back();
    HistoryStep& step = steps.back();
    step.label = label;
    step.structural = structural;
    step.switchesBefore = switchesOf(*scene);
    open = true;
    ++serial;
    touchedObjects = PointerTable(0);
    touchedCollections = PointerTable(0);
}

// Only the first touch in a step counts. A later one would find the object already altered and
// overwrite the state that undo has to return to.
void WorldHistory::touch(WorldObject* object) {
    if (!open || touchedObjects.contains(object)) return;
    HistoryStep& step = steps.back();
    // The size before the push is the index the new entry will get, which is how the table leads
    // back to it.
    touchedObjects.insert(object, step.objects.size());
    TouchedObject touched{object, {}, {}};
    readFields(*object, touched.before);
    touched.before.present = true;
    touched.before.inScene = true;  // a structural step finds out in notePlaces
    touched.after = touched.before;
    step.objects.push_back(touched);
}

// The side before keeps its defaults, with `present` false, so undo takes the object out of the
// world. Its fields are read later, in end(), so they may still be set after this call.
void WorldHistory::touchNew(WorldObject* object) {
    if (!open || touchedObjects.contains(object)) return;
    HistoryStep& step = steps.back();
    touchedObjects.insert(object, step.objects.size());
    TouchedObject touched{object, {}, {}};
    touched.after.present = true;
    step.objects.push_back(touched);
}

void WorldHistory::notePlaces() {
    if (!open) return;
    HistoryStep& step = steps.back();
    // touch() assumed that each object stands in the scene. That is withdrawn here, and the scan
    // restores it, with the index, for those really found; a child still waiting for registration
    // stays marked as outside.
    for (TouchedObject& touched : step.objects) touched.before.inScene = false;
    for (std::size_t i = 0; i < scene->objects.size(); ++i)
        if (const std::size_t* index = touchedObjects.find(scene->objects[i])) {
            step.objects[*index].before.inScene = true;
            step.objects[*index].before.place = i;
        }
    for (TouchedObject& touched : step.objects) {
        touched.after.inScene = touched.before.inScene;
        touched.after.place = touched.before.place;
    }
}

void WorldHistory::touchArriving(WorldObject* object) {
    if (!open || touchedObjects.contains(object)) return;
    touch(object);
    // The check above guarantees that touch() has just added an entry, so the last one is this
    // object's.
    TouchedObject& touched = steps.back().objects.back();
    touched.before.inScene = touched.after.inScene = false;
}

void WorldHistory::expect(std::size_t objects) {
    if (!open) return;
    std::vector<TouchedObject>& touched = steps.back().objects;
    touched.reserve(touched.size() + objects);
    touchedObjects.reserve(touchedObjects.count + objects);
}

void WorldHistory::touchCollection(Collection* collection, bool children) {
    if (!open || touchedCollections.contains(collection)) return;
    HistoryStep& step = steps.back();
    touchedCollections.insert(collection, step.collections.size());
    TouchedCollection touched{collection, {}, {}};
    touched.before.children = collection->children;
    touched.before.layout = collection->layout;
    touched.before.pendingRegistration = collection->pendingRegistration;
    touched.before.present = true;
    touched.before.scenePlace = indexIn(scene->collections, collection);
    touched.before.ownerPlace = indexIn(*ownerCollections, collection);
    touched.after.present = true;
    step.collections.push_back(std::move(touched));
    // The parent is dereferenced by touch(), so a collection needs one by the time it is touched.
    touch(collection->parent);
    if (children)
        for (WorldObject* child : collection->children) touch(child);
}

// Unlike touchCollection(), this does not touch the parent or the children; whoever makes the
// collection has to pass those to touchNew() as well.
void WorldHistory::touchNewCollection(Collection* collection) {
    if (!open || touchedCollections.contains(collection)) return;
    HistoryStep& step = steps.back();
    touchedCollections.insert(collection, step.collections.size());
    TouchedCollection touched{collection, {}, {}};
    touched.after.present = true;
    step.collections.push_back(std::move(touched));
}

// Sets a flag and nothing more, and has no effect on an object that was not touched first. The
// object must not be deleted by the caller: end() still reads its fields, and the step keeps it
// for undo.
void WorldHistory::markGone(WorldObject* object) {
    const std::size_t* index = touchedObjects.find(object);
    if (open && index) steps.back().objects[*index].after.present = false;
}

void WorldHistory::markGone(Collection* collection) {
    const std::size_t* index = touchedCollections.find(collection);
    if (open && index) steps.back().collections[*index].after.present = false;
}

void WorldHistory::end() {
    if (!open) return;
    open = false;
    HistoryStep& step = steps.back();
    for (TouchedObject& touched : step.objects) {
        readFields(*touched.object, touched.after);
        // Enough for a step that is not structural, as its objects neither enter nor leave the
        // scene's list. A structural step replaces this with a fresh scan below.
        touched.after.inScene = touched.before.inScene;
    }
    if (step.structural) {
        for (TouchedObject& touched : step.objects) touched.after.inScene = false;
        for (std::size_t i = 0; i < scene->objects.size(); ++i)
            if (const std::size_t* index = touchedObjects.find(scene->objects[i])) {
                step.objects[*index].after.inScene = true;
                step.objects[*index].after.place = i;
            }
    }
    for (TouchedCollection& touched : step.collections) {
        const Collection& collection = *touched.collection;
        touched.after.children = collection.children;
        touched.after.layout = collection.layout;
        touched.after.pendingRegistration = collection.pendingRegistration;
        touched.after.scenePlace = indexIn(scene->collections, &collection);
        touched.after.ownerPlace = indexIn(*ownerCollections, &collection);
    }
    step.switchesAfter = switchesOf(*scene);
    touchedObjects = PointerTable(0);
    touchedCollections = PointerTable(0);

    bool changed = !(step.switchesBefore == step.switchesAfter);
    for (const TouchedObject& touched : step.objects) changed = changed || !(touched.before == touched.after);
    for (const TouchedCollection& touched : step.collections) changed = changed || !(touched.before == touched.after);
    // Counted even when it comes to nothing: a drag brought back to where it
    // began was seen on the way.
    ++scene->changeCount;
    if (!changed) {
        // No entry differs in `present` between its sides, so the step has nothing to free and can
        // go without release(). `doneCount` was not raised yet, so the parked steps appended next
        // are redoable again.
        steps.pop_back();
        for (HistoryStep& redoable : parked) steps.push_back(std::move(redoable));
        parked.clear();
        return;
    }
    dropRedoable();
    ++doneCount;
    // Stored once, so that the same amount is subtracted when the step goes, even if its textures
    // have other users by then.
    step.bytes = step.heldBytes();
    heldBytes += step.bytes;
    trim();
}

bool WorldHistory::drawingPending() const {
    if (!open) return false;
    for (const TouchedObject& touched : steps.back().objects)
        if (touched.object->dragPending || touched.object->anchorPending) return true;
    return false;
}

void WorldHistory::trim() {
    // Called only from end(), when no undone steps remain, so the front step is always a done one
    // and releasing it frees what it took out of the world. With the limit of 1000, the 1001st
    // step pushes out one. The newest stays even if it alone exceeds the byte limit.
    while (doneCount > 1 && (steps.size() > maxSteps || heldBytes > maxHeldBytes)) {
        heldBytes -= std::min(heldBytes, steps.front().bytes);
        steps.front().release();
        steps.pop_front();
        --doneCount;
    }
}

// An open step is closed first and is then the one undone, if it changed anything. With three done
// steps, this applies the before side of steps[2] and lowers `doneCount` to 2, which is the index
// redo() uses next. The returned pointer should not be kept past the next begin(), which moves
// undone steps elsewhere.
const HistoryStep* WorldHistory::undo(PointerTable* left) {
    if (open) end();
    if (doneCount == 0) return nullptr;
    HistoryStep& step = steps[doneCount - 1];
    apply(step, false, left);
    // release() picks the side from this flag, so it has to change together with the world;
    // otherwise the wrong objects would be deleted.
    step.done = false;
    --doneCount;
    return &step;
}

const HistoryStep* WorldHistory::redo(PointerTable* left) {
    if (open) end();
    if (doneCount == steps.size()) return nullptr;
    HistoryStep& step = steps[doneCount];
    apply(step, true, left);
    step.done = true;
    ++doneCount;
    return &step;
}

void WorldHistory::apply(HistoryStep& step, bool toAfter, PointerTable* left) {
    // Children still waiting for a frame are registered first, as that frame
    // would have: each step was recorded on a world whose frames had come.
    for (Collection* collection : scene->collections)
        if (collection->pendingRegistration) {
            collection->pendingRegistration = false;
            scene->addObjects(collection->children);
        }
    if (step.structural) {
        placeObjects(step, toAfter);
        placeCollections(step, toAfter);
    }
    for (TouchedCollection& touched : step.collections) {
        const CollectionPose& pose = toAfter ? touched.after : touched.before;
        Collection& collection = *touched.collection;
        collection.children = pose.children;
        collection.layout = pose.layout;
        // A step that is not structural leaves the flag cleared by the loop above. Restoring true
        // would hand children already registered to addObjects() a second time; a structural step
        // can restore it because placeObjects() has put its objects back to the matching side.
        if (step.structural) collection.pendingRegistration = pose.pendingRegistration;
        // The lookup table mirrors `children`, which was just replaced, so it is rebuilt from the
        // new list.
        collection.members = PointerTable(pose.children.size(), false);
        for (const WorldObject* child : pose.children) collection.members.insert(child);
        if (left && !pose.present) left->insert(&collection);
    }
    for (TouchedObject& touched : step.objects) {
        const ObjectPose& pose = toAfter ? touched.after : touched.before;
        // An absent side may hold only defaults, such as scale 0 for an object not yet made, so
        // nothing is written from it.
        if (pose.present) writeFields(pose, *touched.object);
        if (left && !pose.present) left->insert(touched.object);
    }
    const WorldSwitches& switches = toAfter ? step.switchesAfter : step.switchesBefore;
    scene->skyTextured = switches.skyTextured;
    scene->groundTextured = switches.groundTextured;
    scene->groundLit = switches.groundLit;
    ++scene->changeCount;
}

// In one pass over the scene's objects: out go the ones this side does not
// hold there (a child a frame registered since goes back to waiting), in come
// the ones it does, each at its place.
void WorldHistory::placeObjects(const HistoryStep& step, bool toAfter) {
    PointerTable leaving(step.objects.size(), false);
    PointerTable arriving(step.objects.size());
    for (const TouchedObject& touched : step.objects) {
        const ObjectPose& pose = toAfter ? touched.after : touched.before;
        if (pose.inScene)
            arriving.insert(touched.object, pose.place);
        else
            leaving.insert(touched.object);
    }
    std::deque<WorldObject*>& objects = scene->objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](WorldObject* object) {
                                     if (leaving.contains(object)) return true;
                                     // What remains in `arriving` after this pass is what the
                                     // scene lacks. An object already there keeps its position and
                                     // is not inserted twice.
                                     arriving.erase(object);  // there already
                                     return false;
                                 }),
                  objects.end());
    std::vector<std::pair<std::size_t, WorldObject*>> placed;
    for (const TouchedObject& touched : step.objects)
        if (const std::size_t* place = arriving.find(touched.object)) placed.emplace_back(*place, touched.object);
    mergeAtPlaces(objects, placed);
    // A queued pick result must never point to an object out of the world.
    takeOut(scene->pickResults, leaving);
}

void WorldHistory::placeCollections(const HistoryStep& step, bool toAfter) {
    PointerTable leaving(step.collections.size(), false);
    std::vector<std::pair<std::size_t, Collection*>> inScene, inOwner;
    // A collection present on both sides falls through both branches and stays where it is in the
    // two lists.
    for (const TouchedCollection& touched : step.collections) {
        const CollectionPose& pose = toAfter ? touched.after : touched.before;
        const CollectionPose& other = toAfter ? touched.before : touched.after;
        if (!pose.present) {
            leaving.insert(touched.collection);
        } else if (!other.present) {
            inScene.emplace_back(pose.scenePlace, touched.collection);
            inOwner.emplace_back(pose.ownerPlace, touched.collection);
        }
    }
    // Leaving comes before arriving because the places count the finished list. Going from [P, Q]
    // to [Q, N], with N at 1, removal first gives [Q] and then [Q, N]; merging first would give
    // [P, N, Q] and end as [N, Q].
    takeOut(scene->collections, leaving);
    takeOut(*ownerCollections, leaving);
    mergeAtPlaces(scene->collections, inScene);
    mergeAtPlaces(*ownerCollections, inOwner);
}

void WorldHistory::recolour(const std::vector<WorldObject*>& objects, float red, float green, float blue) {
    begin("Change Colour", false);
    for (WorldObject* object : objects) {
        // Has to precede the colour change, or the new colour would be stored as the old one. An
        // empty list makes a step without changes, which end() drops.
        touch(object);
        object->setBaseColor(red, green, blue);
    }
    end();
}
