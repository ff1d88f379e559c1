// An arrangement that uses every field (documents from files and one made in
// the world, a spiral collection and a grid one, stored and empty bookmarks,
// files whose documents were deleted), and the names a folder holds.
#pragma once

#include <set>
#include <string>

#include "state/arrangement.h"

Arrangement sampleArrangement();

// The names in the folder, hidden ones left out.
std::set<std::string> namesIn(const std::string& folder);
