#include "scene/pointer_table.h"

namespace {

const std::size_t kMinimumSlots = 16;

}  // namespace

PointerTable::PointerTable(std::size_t expected) {
    std::size_t size = kMinimumSlots;
    int bits = 4;
    while (size < 2 * expected) {
        size *= 2;
        ++bits;
    }
    slots.resize(size);
    shift = 64 - bits;
}

// Fibonacci hashing of the address: neighbouring objects spread over the table.
std::size_t PointerTable::slotOf(const void* key) const {
    auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> shift);
}

bool PointerTable::insert(const void* key, std::size_t value) {
    if (!key) {
        if (hasNull) return false;
        hasNull = true;
        nullValue = value;
        return true;
    }
    if (2 * (count + 1) > slots.size()) grow();
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = slotOf(key);; i = (i + 1) & mask) {
        if (slots[i].key == key) return false;
        if (!slots[i].key) {
            slots[i] = {key, value};
            ++count;
            return true;
        }
    }
}

std::size_t* PointerTable::find(const void* key) {
    return const_cast<std::size_t*>(static_cast<const PointerTable*>(this)->find(key));
}

const std::size_t* PointerTable::find(const void* key) const {
    if (!key) return hasNull ? &nullValue : nullptr;
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = slotOf(key);; i = (i + 1) & mask) {
        if (slots[i].key == key) return &slots[i].value;
        if (!slots[i].key) return nullptr;
    }
}

void PointerTable::grow() {
    std::vector<Slot> old;
    old.swap(slots);
    slots.resize(old.size() * 2);
    --shift;
    count = 0;
    for (const Slot& slot : old)
        if (slot.key) insert(slot.key, slot.value);
}
