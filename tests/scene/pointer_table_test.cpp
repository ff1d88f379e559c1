#include "scene/pointer_table.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_set>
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

// Random insertions and removals against the standard set: a few keys at
// random addresses in a small table make entries collide and wrap around its
// end, which is where a removal can cut an entry off from its own slot.
TEST(PointerTableTest, RemovalKeepsEveryOtherEntryReachable) {
    struct MixCase {
        size_t keys;
        unsigned seed;
    };
    std::vector<long> storage(100000);
    const MixCase cases[] = {{7, 1}, {7, 2}, {7, 3}, {15, 4}, {300, 5}, {4000, 6}};
    for (const MixCase& c : cases) {
        PointerTable table(0);
        std::unordered_set<const void*> expected;
        std::mt19937 random(c.seed);
        std::vector<const void*> keys;
        for (size_t i = 0; i < c.keys; ++i) keys.push_back(&storage[random() % storage.size()]);
        for (int step = 0; step < 50000; ++step) {
            const void* key = keys[random() % c.keys];
            if (random() % 2) {
                EXPECT_EQ(table.insert(key), expected.insert(key).second) << "insert, step " << step;
            } else {
                EXPECT_EQ(table.erase(key), expected.erase(key) == 1) << "erase, step " << step;
            }
            if (c.keys > 100 && step % 97 != 0) continue;
            for (size_t i = 0; i < c.keys; ++i) {
                ASSERT_EQ(table.contains(keys[i]), expected.count(keys[i]) == 1)
                    << c.keys << " keys, step " << step << ", key " << i;
            }
        }
        EXPECT_EQ(table.count, expected.size());
    }
}

}  // namespace
