// WorldHistory: every change made to the world, one step each, for undo and
// redo. A step keeps only what its change touched: those objects' and
// collections' fields before and after, and the ones it took out of the world
// or brought into it, which it holds while they are out. It copies no texture
// and no scene; the camera, flights, bookmarks and the selection are not changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "scene/pointer_table.h"

struct Collection;
struct Scene;
struct WorldObject;

// What a change can alter on one object, as it stood on one side of the change.
struct ObjectPose {
    float x = 0, y = 0, z = 0;
    float targetX = 0, targetY = 0, targetZ = 0;
    bool animating = false;
    float scale = 0;
    float baseColor[4] = {0, 0, 0, 0};
    bool present = false;      // part of the world: in the scene's objects or a child waiting to be
    bool inScene = false;      // in the scene's objects
    std::size_t place = 0;     // its index there, for a step that takes objects out

    bool operator==(const ObjectPose& other) const;
};

struct TouchedObject {
    WorldObject* object;
    ObjectPose before, after;
};

struct CollectionPose {
    std::deque<WorldObject*> children;
    int layout = 0;
    bool pendingRegistration = false;
    bool present = false;           // registered in the scene and listed by its owner
    std::size_t scenePlace = 0;     // its index in the scene's collections
    std::size_t ownerPlace = 0;     // and in its owner's list

    bool operator==(const CollectionPose& other) const;
};

struct TouchedCollection {
    Collection* collection;
    CollectionPose before, after;
};

// Sky textured, ground textured, ground lit.
struct WorldSwitches {
    bool skyTextured = false, groundTextured = true, groundLit = false;
    bool operator==(const WorldSwitches& other) const;
};

struct HistoryStep {
    std::string label;  // "Delete 3 documents", "Sort in Spiral"
    std::vector<TouchedObject> objects;
    std::vector<TouchedCollection> collections;
    WorldSwitches switchesBefore, switchesAfter;
    bool structural = false;  // objects or collections come or go
    std::size_t bytes = 0;    // heldBytes() when it was recorded
    bool done = true;         // applied; false once undone

    // What it holds: memory of the record, of the objects and collections out
    // of the world on either side, and their shares of their textures.
    std::size_t heldBytes() const;
    // Frees what is out of the world on the side it is on.
    void release();
};

// Whatever changes the world: begin a step, touch each object and collection
// before changing it (and the new ones once made), mark what leaves, end it.
struct WorldHistory {
    Scene* scene = nullptr;                         // not owned
    std::deque<Collection*>* ownerCollections = nullptr;  // the list that owns the collections, not owned
    std::deque<HistoryStep> steps;  // oldest first; the done ones, then the undone ones
    std::size_t doneCount = 0;
    std::deque<HistoryStep> parked;  // the undone steps while a new one is recorded
    bool open = false;              // the last step is still being recorded
    PointerTable touchedObjects{0};  // the open step's objects, to their index in it
    PointerTable touchedCollections{0};
    std::uint64_t serial = 0;        // of the last step begun
    std::size_t maxSteps = 1000;                // at least 500 are kept
    std::size_t maxHeldBytes = std::size_t(256) << 20;  // beyond, the oldest steps go (never the newest)
    std::size_t heldBytes = 0;                  // of the steps kept

    WorldHistory() = default;
    ~WorldHistory();
    WorldHistory(const WorldHistory&) = delete;
    WorldHistory& operator=(const WorldHistory&) = delete;

    void attach(Scene* scene, std::deque<Collection*>* ownerCollections);
    // Forgets every step, freeing what they hold out of the world.
    void clear();

    // A new change: closes an open one; what could be redone goes once this one changes something.
    void begin(const std::string& label, bool structural);
    void touch(WorldObject* object);            // an object in the world, before it changes
    void touchNew(WorldObject* object);         // an object this change made
    // An object in the world that this change makes a world object: a child
    // that was waiting for a frame when its collection went.
    void touchArriving(WorldObject* object);
    // Room for this many objects more, so that a large change grows nothing on the way.
    void expect(std::size_t objects);
    // Its parent and children are touched too, unless `children` is false: a
    // collection that leaves the world whole leaves its children as they are.
    void touchCollection(Collection* collection, bool children = true);
    // For a change that takes objects out or brings them in: where each object
    // touched so far stands among the scene's objects, in one pass; after the
    // touches, before the change.
    void notePlaces();
    void touchNewCollection(Collection* collection);
    void markGone(WorldObject* object);
    void markGone(Collection* collection);
    // The state after, taken now; a step that changed nothing is dropped and leaves the redo as it was.
    void end();
    // Pointer updates still due on the open step's objects: a drag's last step waits for a frame.
    bool drawingPending() const;

    // The last done step undone (or the first undone one redone); null when
    // there is none. `left`: the objects and collections it took out of the world.
    const HistoryStep* undo(PointerTable* left);
    const HistoryStep* redo(PointerTable* left);
    // The step begun as `stepSerial` is still being recorded.
    bool openFor(std::uint64_t stepSerial) const { return open && stepSerial == serial; }
    bool canUndo() const { return doneCount > 0; }
    bool canRedo() const { return doneCount < steps.size(); }

    // A colour change of these objects, as one step.
    void recolour(const std::vector<WorldObject*>& objects, float red, float green, float blue);

private:
    void apply(HistoryStep& step, bool toAfter, PointerTable* left);
    void placeObjects(const HistoryStep& step, bool toAfter);
    void placeCollections(const HistoryStep& step, bool toAfter);
    void dropRedoable();
    void trim();
};
