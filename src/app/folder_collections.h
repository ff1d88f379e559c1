// The folders inside a given folder, as collections: each folder's own
// document the parent, its documents the children, in a grid.
#pragma once

#include <deque>
#include <vector>

#include "app/command_line.h"
#include "scene/gallery_layout.h"

struct Collection;
struct Scene;

// After the kept arrangement is restored: a folder whose document is no
// collection's parent yet gets its collection; one that is (kept from an
// earlier run) takes in its documents that belong to no collection, such as
// files new in it. Documents in another collection, and the documents of a
// folder whose own was deleted, are left where they are. The collections
// made are registered with the scene and appended to `owned`.
void collectSubFolders(const std::vector<SubFolder>& subFolders, Scene& scene, std::deque<Collection*>& owned);

// The same folders as the gallery keeps room for them, by the documents'
// indices in `documents` (a world of files' paths, in order): each folder's
// own document and those of its files that are no earlier folder's, as
// collectSubFolders makes them at a fresh start.
std::vector<GalleryGroup> galleryGroupsOf(const std::vector<std::string>& documents,
                                          const std::vector<SubFolder>& subFolders);
