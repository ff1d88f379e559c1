// The orders of "Arrange by Name", "by Date" and "by Size", read from real
// files: natural name order, oldest first, smallest first, ties by name and
// then by folder, unreadable files after the rest and documents made in the
// world last.
#include "input/arrange_order.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace fs = std::filesystem;

namespace {

struct FileCase {
    const char* path;   // under the test's folder; empty for a document made in the world
    int bytes;          // -1: no such file
    long modified;      // seconds since the epoch
};

// Every order ties somewhere: "b.png" and "img2.png" share a size and a date,
// the two "same.png" their name, size and date.
const FileCase kFiles[] = {
    {"img10.png", 30, 3000},   // 0
    {"", 0, 0},                // 1
    {"img2.png", 10, 1000},    // 2
    {"Img1.png", 20, 4000},    // 3
    {"y/same.png", 40, 2000},  // 4
    {"b.png", 10, 1000},       // 5
    {"gone.png", -1, 0},       // 6
    {"x/same.png", 40, 2000},  // 7
    {"", 0, 0},                // 8
};

struct OrderCase {
    ArrangeOrder order;
    const char* name;
    std::vector<std::size_t> expected;
};

const OrderCase kOrders[] = {
    {ArrangeOrder::Name, "name", {5, 6, 3, 2, 0, 7, 4, 1, 8}},
    {ArrangeOrder::Date, "date", {5, 2, 7, 4, 0, 3, 6, 1, 8}},
    {ArrangeOrder::Size, "size", {5, 2, 3, 0, 7, 4, 6, 1, 8}},
};

}  // namespace

TEST(ArrangeOrderTest, OrdersByNameDateAndSizeWithTiesByNaturalName) {
    fs::path folder = fs::temp_directory_path() / ("arrange-order-" + std::to_string(getpid()));
    fs::create_directories(folder / "x");
    fs::create_directories(folder / "y");
    std::vector<ArrangeKey> keys;
    for (const FileCase& file : kFiles) {
        if (!*file.path) {
            keys.push_back(arrangeKeyOf(""));
            continue;
        }
        std::string path = (folder / file.path).string();
        if (file.bytes >= 0) {
            files::writeFile(path, std::string(static_cast<std::size_t>(file.bytes), 'x'));
            const timespec times[2] = {{file.modified, 0}, {file.modified, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
        }
        keys.push_back(arrangeKeyOf(path));
        EXPECT_EQ(keys.back().known, file.bytes >= 0) << path;
    }
    EXPECT_EQ(keys[3].size, 20u);
    EXPECT_EQ(keys[3].modified, 4000LL * 1000000000);

    for (const OrderCase& c : kOrders) EXPECT_EQ(arrangedOrder(keys, c.order), c.expected) << "by " << c.name;
    fs::remove_all(folder);
}
