// Collection: a parent object with ordered children that can be laid out
// around it. Holds no objects of its own; the scene owns them all.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "camera/camera.h"
#include "scene/pointer_table.h"

struct WorldObject;

enum CollectionLayout : int { LayoutNone = 0, LayoutGrid = 1, LayoutSpiral = 2 };

// The places the grid layout gives `count` children of a parent standing at
// `parent`, in the children's order: fewer when the grid has fewer cells.
std::vector<Point3> gridPlaces(Point3 parent, std::size_t count);

struct Collection {
    WorldObject* parent;                 // a world object, not owned
    std::deque<WorldObject*> children;   // insertion order, no duplicates, not owned; changed only by the operations
    int layout = LayoutNone;             // re-applied on every change once chosen
    bool pendingRegistration = false;    // children the scene has not made world objects yet
    PointerTable members{0, false};      // the same objects as children, for look-ups

    // Enlarges the parent by 10 %, unless that would take it below 0.1.
    explicit Collection(WorldObject* parent);
    // A collection as it was kept: the parent keeps its size, the children
    // (each once, in order) stand where they are, and `layout` is recorded
    // for the changes to come without being applied now.
    Collection(WorldObject* parent, const std::vector<WorldObject*>& children, CollectionLayout layout);

    bool contains(const WorldObject* object) const;
    bool addChild(WorldObject* object);
    bool removeChild(WorldObject* object);
    // Each candidate as addChild would take it, in order, with one layout for
    // the batch; the number taken.
    std::size_t addChildren(const std::vector<WorldObject*>& candidates);
    // Every listed object that is a child, in one pass that keeps the others'
    // order, with one layout for the batch; the number removed. The children
    // that stay end as single removals would leave them; the ones that go
    // keep their targets (single removals would lay them out until their turn).
    std::size_t removeChildren(const std::vector<WorldObject*>& leaving);
    void layoutGrid();
    void layoutSpiral();
    // The chosen layout again, if one was chosen.
    void relayout();
    void drawLinks() const;
};
