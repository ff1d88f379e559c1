// Where the arrangement of a set of paths is kept: one file per set, in the
// user's state folder, never beside the user's own files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// $XDG_STATE_HOME/orrelan-world, or ~/.local/state/orrelan-world when that
// is unset, empty or not absolute. Either argument may be null. Empty when
// no home is known either.
std::string stateFolder(const char* xdgStateHome, const char* home);
std::string stateFolderFromEnvironment();

// 64-bit FNV-1a: small, stable across builds and machines.
std::uint64_t fnv1a64(const std::string& bytes);

// A readable stem from the first of the sorted paths, then the hash of the
// whole set (sorted, without repeats), then ".json": the same set in any
// order names the same file, and any other set another.
std::string stateFileName(const std::vector<std::string>& absolutePaths);
