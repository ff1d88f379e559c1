// Between the live world and its arrangement: capture reads the scene and the
// camera, restore puts a kept arrangement back onto a world freshly opened
// from the same files.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "state/arrangement.h"

struct Camera;
struct Collection;
struct Scene;
struct WorldObject;

// A document as the world makes them (its own copy of the document image),
// for the ones that were made in the world rather than opened from a file.
using DocumentMaker = std::function<WorldObject*(float x, float y, float z)>;

// What the world is about to show, not what is half way there: a gliding
// document counts at its target, a flying camera at its flight's target.
Arrangement captureArrangement(const Scene& scene, const Camera& camera);

struct RestoreReport {
    std::size_t gone = 0;   // kept documents whose file is no longer among the world's
    std::size_t added = 0;  // the world's documents the arrangement did not know
    std::vector<Collection*> collections;  // made here and registered; the caller owns them
};

// Matches the scene's documents to the kept ones by file (the n-th document
// of a file to the n-th kept one), moves them to their kept places, makes
// the documents that were made in the world again, rebuilds the collections,
// and gives every document of a new file a place where no other stands.
RestoreReport restoreArrangement(const Arrangement& arrangement, Scene& scene, Camera& camera,
                                 const DocumentMaker& makeDocument);

// Two documents stand on top of each other when their squares, each `scale`
// wide, overlap in height and in horizontal distance.
bool documentsOverlap(const WorldObject& a, const WorldObject& b);
