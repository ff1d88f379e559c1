// PointerTable: a set of pointers, each with a number if asked for, in one
// flat table that a pass over a long list can ask about every entry while
// staying in cache, and that is released in one piece. Holds no objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PointerTable {
    std::vector<const void*> keys;    // a power of two, at most half full; nullptr: free
    std::vector<std::size_t> values;  // beside the keys, or empty for a plain set
    bool withValues = true;
    int shift = 0;                    // 64 minus the number of bits of a slot's index
    std::size_t count = 0;            // pointers in the slots
    bool hasNull = false;             // the null pointer is kept apart from the slots
    std::size_t nullValue = 0;

    explicit PointerTable(std::size_t expected, bool withValues = true);

    // Adds the pointer with this value unless it is there; false if it was.
    bool insert(const void* key, std::size_t value = 0);
    bool contains(const void* key) const;
    // The pointer's value, or null when the pointer is not in the table (or
    // the table keeps no values).
    std::size_t* find(const void* key);
    const std::size_t* find(const void* key) const;
    // Takes the pointer out; false if it was not there.
    bool erase(const void* key);
    // Room for this many pointers without growing on the way.
    void reserve(std::size_t total);

private:
    std::size_t slotOf(const void* key) const;
    // The key's slot, or the free slot where the probe for it ends.
    std::size_t probe(const void* key) const;
    void grow();
};
