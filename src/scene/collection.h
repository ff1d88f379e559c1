// Collection: a parent object with ordered children that can be laid out
// around it. Holds no objects of its own; the scene owns them all.
#pragma once

#include <deque>

struct WorldObject;

enum CollectionLayout : int { LayoutNone = 0, LayoutGrid = 1, LayoutSpiral = 2 };

struct Collection {
    WorldObject* parent;                 // a world object, not owned
    std::deque<WorldObject*> children;   // insertion order, no duplicates, not owned
    int layout = LayoutNone;             // re-applied on every change once chosen
    bool pendingRegistration = false;    // children the scene has not made world objects yet

    // Enlarges the parent by 10 %, unless that would take it below 0.1.
    explicit Collection(WorldObject* parent);

    bool contains(const WorldObject* object) const;
    bool addChild(WorldObject* object);
    bool removeChild(WorldObject* object);
    void layoutGrid();
    void layoutSpiral();
    void drawLinks() const;

    void applyLayout();
};
