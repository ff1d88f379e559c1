/*
 * A hash table keyed by object address, with linear probing over a power-of-two number of slots. A
 * null slot marks a free place, so the null key is kept apart in its own flag and value and is not
 * in the count. Insertion grows the table before it passes half full, which guarantees every probe
 * meets a free slot and stops. Growing and erasing move entries, so a pointer from a look-up holds
 * only until the next change.
 */
#include "scene/pointer_table.h"

namespace {

const std::size_t kMinimumSlots = 16;

}  // namespace

PointerTable::PointerTable(std::size_t expected, bool keepValues) : withValues(keepValues) {
    std::size_t size = kMinimumSlots;
    int bits = 4;
    while (size < 2 * expected) {
        size *= 2;
        ++bits;
    }
    keys.resize(size);
    if (withValues) values.resize(size);
    // The slot is the top bits of the 64-bit product: 9 expected keys give 32 slots, 5 bits and a
    // shift of 59.
    shift = 64 - bits;
}

// Fibonacci hashing of the address: neighbouring objects spread over the table.
std::size_t PointerTable::slotOf(const void* key) const {
    auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> shift);
}

// Returns the key's slot, or the free one where it would go.
std::size_t PointerTable::probe(const void* key) const {
    std::size_t mask = keys.size() - 1;
    std::size_t i = slotOf(key);
    while (keys[i] && keys[i] != key) i = (i + 1) & mask;
    return i;
}

bool PointerTable::insert(const void* key, std::size_t value) {
    if (!key) {
        if (hasNull) return false;
        hasNull = true;
        nullValue = value;
        return true;
    }
    // Must precede the probe, because growing changes every slot number.
    if (2 * (count + 1) > keys.size()) grow();
    std::size_t i = probe(key);
    if (keys[i]) return false;
    keys[i] = key;
    if (withValues) values[i] = value;
    ++count;
    return true;
}

bool PointerTable::contains(const void* key) const { return key ? keys[probe(key)] != nullptr : hasNull; }

std::size_t* PointerTable::find(const void* key) {
    return const_cast<std::size_t*>(static_cast<const PointerTable*>(this)->find(key));
}

const std::size_t* PointerTable::find(const void* key) const {
    if (!withValues) return nullptr;
    if (!key) return hasNull ? &nullValue : nullptr;
    std::size_t i = probe(key);
    return keys[i] ? &values[i] : nullptr;
}

// Entries after the freed slot move back into it unless their own slot lies
// between the two, so every entry stays reachable from its own slot.
bool PointerTable::erase(const void* key) {
    if (!key) {
        if (!hasNull) return false;
        hasNull = false;
        return true;
    }
    std::size_t freed = probe(key);
    if (!keys[freed]) return false;
    std::size_t mask = keys.size() - 1;
    for (std::size_t next = (freed + 1) & mask; keys[next]; next = (next + 1) & mask) {
        std::size_t home = slotOf(keys[next]);
        // The second case is a wrapped run: with 16 slots, freed 14 and next 1, home 15 stays but
        // home 14 moves.
        bool staysPut = freed <= next ? (freed < home && home <= next) : (freed < home || home <= next);
        if (staysPut) continue;
        keys[freed] = keys[next];
        if (withValues) values[freed] = values[next];
        freed = next;
    }
    keys[freed] = nullptr;
    --count;
    return true;
}

void PointerTable::reserve(std::size_t total) {
    while (keys.size() < 2 * total) grow();
}

void PointerTable::grow() {
    std::vector<const void*> oldKeys(keys.size() * 2, nullptr);
    std::vector<std::size_t> oldValues(withValues ? keys.size() * 2 : 0);
    oldKeys.swap(keys);
    oldValues.swap(values);
    // Both resets must precede the reinsertion, which hashes with the new shift and counts again.
    --shift;
    count = 0;
    for (std::size_t i = 0; i < oldKeys.size(); ++i)
        if (oldKeys[i]) insert(oldKeys[i], withValues ? oldValues[i] : 0);
}
