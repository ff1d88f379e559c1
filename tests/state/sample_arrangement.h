// An arrangement that uses every field: documents from files and one made in
// the world, a spiral collection and a grid one, stored and empty bookmarks,
// files whose documents were deleted.
#pragma once

#include "state/arrangement.h"

Arrangement sampleArrangement();
