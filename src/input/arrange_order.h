// ArrangeOrder: the orders in which "Arrange by Name", "by Date" and "by Size"
// lay a world's documents out, read from their files. It only orders; where
// each document then stands is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class ArrangeOrder { Name, Date, Size };

struct ArrangeKey {
    std::string path;           // the document's file, absolute; empty for a document made in the world
    bool known = false;         // the file's date and size could be read
    std::int64_t modified = 0;  // nanoseconds since the epoch
    std::uint64_t size = 0;     // bytes
};

// The file's date and size as they are now; unknown when it cannot be read.
ArrangeKey arrangeKeyOf(const std::string& path);

// Positions into `keys`, in the order: by Name the file names (without
// folder) in natural order; by Date oldest first; by Size smallest first.
// Ties go by natural name order, then by the whole path. Files whose date or
// size cannot be read follow the others, by name; documents without a file
// come last, in the order given.
std::vector<std::size_t> arrangedOrder(const std::vector<ArrangeKey>& keys, ArrangeOrder order);
