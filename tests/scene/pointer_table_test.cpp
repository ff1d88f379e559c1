#include "scene/pointer_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Tables sized for fewer, as many and more pointers than they get, so that
// growing keeps every entry; neighbouring addresses, as objects made one
// after another have, and the null pointer.
TEST(PointerTableTest, FindsWhatWasInsertedAndNothingElse) {
    struct SizeCase {
        size_t expected, inserted;
    };
    std::vector<long> storage(5000);
    for (const SizeCase& c : {SizeCase{0, 3}, SizeCase{1, 1000}, SizeCase{5000, 5000}, SizeCase{64, 2}}) {
        PointerTable table(c.expected);
        for (size_t i = 0; i < c.inserted; i += 2) EXPECT_TRUE(table.insert(&storage[i], i)) << i;
        for (size_t i = 0; i < c.inserted; i += 2) EXPECT_FALSE(table.insert(&storage[i], 7)) << "a second time, " << i;
        for (size_t i = 0; i < c.inserted; ++i) {
            const size_t* value = table.find(&storage[i]);
            if (i % 2) {
                EXPECT_EQ(value, nullptr) << c.expected << "/" << c.inserted << ": " << i << " was never inserted";
            } else {
                ASSERT_NE(value, nullptr) << c.expected << "/" << c.inserted << ": " << i;
                EXPECT_EQ(*value, i) << "the first value stays";
            }
        }
        EXPECT_EQ(table.count, (c.inserted + 1) / 2);
        EXPECT_FALSE(table.contains(nullptr));
        EXPECT_TRUE(table.insert(nullptr, 9));
        EXPECT_FALSE(table.insert(nullptr, 10));
        ASSERT_TRUE(table.contains(nullptr));
        EXPECT_EQ(*table.find(nullptr), 9u);
        *table.find(&storage[0]) = 42;
        EXPECT_EQ(*table.find(&storage[0]), 42u) << "a value can be changed in place";
    }
}

}  // namespace
