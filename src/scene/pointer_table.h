// PointerTable: a number for each of a batch of pointers, in one flat table
// that a pass over a long list can ask about every entry while staying in
// cache. Built for one batch operation and thrown away: it has no removal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PointerTable {
    struct Slot {
        const void* key = nullptr;  // nullptr: the slot is free
        std::size_t value = 0;
    };
    std::vector<Slot> slots;  // a power of two, at most half full
    int shift = 0;            // 64 minus the number of bits of a slot's index
    std::size_t count = 0;    // pointers in the slots
    bool hasNull = false;     // the null pointer is kept apart from the slots
    std::size_t nullValue = 0;

    explicit PointerTable(std::size_t expected);

    // Adds the pointer with this value unless it is there; false if it was.
    bool insert(const void* key, std::size_t value = 0);
    // The pointer's value, or null when the pointer is not in the table.
    std::size_t* find(const void* key);
    const std::size_t* find(const void* key) const;
    bool contains(const void* key) const { return find(key) != nullptr; }

    std::size_t slotOf(const void* key) const;
    void grow();
};
