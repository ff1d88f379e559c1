/*
 * Sorts documents by their files' name, date or size without moving the keys themselves. The
 * caller builds one key per document from its path, then gets back indices into that list, ordered
 * by group first and within a group by the chosen value.
 */
#include "input/arrange_order.h"

#include <sys/stat.h>

#include <algorithm>
#include <numeric>

#include "assets/image_folder.h"

namespace {

std::string fileName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Documents without a file last, then unreadable files, then the rest.
int groupOf(const ArrangeKey& key, ArrangeOrder order) {
    if (key.path.empty()) return 2;
    // By Name uses nothing from stat, so an unreadable file keeps its place among the others.
    if (order != ArrangeOrder::Name && !key.known) return 1;
    return 0;
}

}  // namespace

ArrangeKey arrangeKeyOf(const std::string& path) {
    ArrangeKey key;
    key.path = path;
    struct stat status;
    if (path.empty() || stat(path.c_str(), &status) != 0) return key;
    key.known = true;
    // Cast before multiplying, so the product is 64-bit: 2 s and 5 ns give 2000000005.
    key.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    key.size = static_cast<std::uint64_t>(status.st_size);
    return key;
}

std::vector<std::size_t> arrangedOrder(const std::vector<ArrangeKey>& keys, ArrangeOrder order) {
    std::vector<std::string> names;
    names.reserve(keys.size());
    for (const ArrangeKey& key : keys) names.push_back(fileName(key.path));

    auto before = [&](std::size_t a, std::size_t b) {
        const ArrangeKey& ka = keys[a];
        const ArrangeKey& kb = keys[b];
        int groupA = groupOf(ka, order), groupB = groupOf(kb, order);
        // Must precede the value comparisons: an unreadable file's date and size stay 0 and would
        // sort as oldest or smallest.
        if (groupA != groupB) return groupA < groupB;
        if (groupA == 2) return false;  // the order given, kept by the stable sort
        if (groupA == 0 && order == ArrangeOrder::Date && ka.modified != kb.modified) return ka.modified < kb.modified;
        if (groupA == 0 && order == ArrangeOrder::Size && ka.size != kb.size) return ka.size < kb.size;
        if (names[a] != names[b]) return naturalLess(names[a], names[b]);
        return naturalLess(ka.path, kb.path);
    };
    std::vector<std::size_t> positions(keys.size());
    std::iota(positions.begin(), positions.end(), std::size_t(0));
    // Paths /x/b, /x/a and an empty one give 1, 0, 2.
    std::stable_sort(positions.begin(), positions.end(), before);
    return positions;
}
