// Between the live world and its arrangement: capture reads the scene and the
// camera, restore puts a kept arrangement back onto a world freshly opened
// from the same files.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "state/arrangement.h"
#include "state/arrangement_keeper.h"

struct Camera;
struct Collection;
struct Scene;
struct WorldObject;

// A document as the world makes them (its own copy of the document image),
// for the ones that were made in the world rather than opened from a file.
using DocumentMaker = std::function<WorldObject*(float x, float y, float z)>;

// The documents of each file the scene holds.
FileCounts documentsPerFile(const Scene& scene);

// What the world is about to show, not what is half way there: a gliding
// document counts at its target, a flying camera at its flight's target.
// `begunWith`: the documents of each file the world began with, the removed
// ones counted too; every one of them the scene no longer holds is removed.
// Counting rather than hearing of each deletion, no way of deleting is missed.
Arrangement captureArrangement(const Scene& scene, const Camera& camera, const FileCounts& begunWith);

// The world's mark: the change count, the pose capture would keep, the bookmarks.
WorldMark worldMarkOf(const Scene& scene, const Camera& camera);

// What `begunWith` is for a world that has just been opened (and restored).
FileCounts filesBegunWith(const Scene& scene, const FileCounts& removed);

struct RestoreReport {
    std::size_t gone = 0;     // kept documents whose file is no longer among the world's
    std::size_t added = 0;    // the world's documents the arrangement did not know
    std::size_t removed = 0;  // the world's documents left out, as deleted before
    std::vector<Collection*> collections;  // made here and registered; the caller owns them
};

// Matches the scene's documents to the kept ones by file (the n-th document
// of a file to the n-th kept one), moves them to their kept places, makes
// the documents that were made in the world again, rebuilds the collections,
// deletes as many of each file's left-over documents as were removed, and
// gives every other document of a new file a place where no other stands.
RestoreReport restoreArrangement(const Arrangement& arrangement, Scene& scene, Camera& camera,
                                 const DocumentMaker& makeDocument);

// Two documents stand on top of each other when their squares, each `scale`
// wide, overlap in height and in horizontal distance.
bool documentsOverlap(const WorldObject& a, const WorldObject& b);
