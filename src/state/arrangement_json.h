// The state file's text: an arrangement as versioned, human-readable JSON,
// and the strict reading back that refuses anything it cannot trust.
#pragma once

#include <string>
#include <vector>

#include "state/arrangement.h"

std::string arrangementToJson(const Arrangement& arrangement);

struct ParsedArrangement {
    bool ok = false;
    Arrangement arrangement;  // meaningful when ok
    std::string problem;      // why not, in a few words, when not ok
    std::vector<std::string> corrected;  // the fields held to their range, such as "camera.y"
};

// Refuses text that is not JSON, lacks a field, holds an index to no
// document or a path that is not absolute, or was written by a newer
// version. A number out of its range is held to it and named in
// `corrected`: the rest of the file is still good. Only `removed` and
// `files` may be missing (files written before they were kept): then
// nothing was removed and no file is known by its identity. A name that is
// not UTF-8 is read from its escaped form (`fileBytes`, `removedBytes`),
// byte for byte.
ParsedArrangement parseArrangement(const std::string& text);
