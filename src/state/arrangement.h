// Arrangement: what is kept of a world opened from files between runs, as a
// plain record: where each document stands, the collections, the bookmarks,
// the camera, the sky and ground switches, and the files whose documents
// were deleted. Selection, menus and flights are not part of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int kArrangementVersion = 1;
constexpr int kKeptBookmarkCount = 10;

struct KeptPose {
    float x = 0, y = 0, z = 0;
    float yaw = 0, pitch = 0;  // degrees

    bool operator==(const KeptPose& other) const;
    bool operator!=(const KeptPose& other) const { return !(*this == other); }
};

struct KeptBookmark {
    bool stored = false;  // a pose was stored in the slot
    KeptPose pose;

    bool operator==(const KeptBookmark& other) const;
};

enum class KeptLayout { None, Grid, Spiral };

struct KeptDocument {
    std::string file;  // absolute path; empty for a document made in the world
    float x = 0, y = 0, z = 0;
    float scale = 3.0f;
    float color[3] = {0.7f, 0.7f, 0.7f};  // the base colour, never a selection's tint
    int page = 0;  // the page shown of a PDF, from 0; written only when not the first

    bool operator==(const KeptDocument& other) const;
};

// Members are indices into Arrangement::documents.
struct KeptCollection {
    std::size_t parent = 0;
    std::vector<std::size_t> children;  // in order
    KeptLayout layout = KeptLayout::None;

    bool operator==(const KeptCollection& other) const;
};

// How many documents of each file (by absolute path).
using FileCounts = std::map<std::string, std::size_t>;

// What finds a file again after a rename or a move: its device and inode,
// else its size and a digest of its first and last 64 KiB. `modified` tells
// whether a digest taken earlier still holds.
struct KeptIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::string digest;         // 16 hex digits

    bool operator==(const KeptIdentity& other) const;
    bool operator!=(const KeptIdentity& other) const { return !(*this == other); }
};

// By absolute path, for files that documents and `removed` name.
using FileIdentities = std::map<std::string, KeptIdentity>;

struct Arrangement {
    KeptPose camera;
    std::vector<KeptDocument> documents;
    // Documents deleted in the world: their files get no document on opening,
    // though still there. A count, as a file given twice has two documents.
    FileCounts removed;
    std::vector<KeptCollection> collections;
    FileIdentities identities;  // absent from files written before renames were followed
    std::array<KeptBookmark, kKeptBookmarkCount> bookmarks;
    bool skyTextured = false;
    bool groundTextured = true;
    bool groundLit = false;

    bool operator==(const Arrangement& other) const;
    bool operator!=(const Arrangement& other) const { return !(*this == other); }
};
