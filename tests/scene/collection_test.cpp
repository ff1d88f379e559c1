/*
 * Checks how a Collection arranges its children around a parent object, by comparing the target
 * positions its layouts write with tables of expected coordinates. The tests build a parent with
 * its kids, register the kids by pointer, choose a grid or spiral layout and read back targets,
 * scales and flags. A chosen layout is remembered, so later additions and removals arrange the
 * children again without another call. The last test builds a collection from existing children
 * and a layout, and compares it with the one it mirrors.
 */
#include "scene/collection.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "scene/world_object.h"

namespace {

// Plain records: the layouts only write fields, they draw nothing.
struct Family {
    WorldObject parent;
    std::deque<WorldObject> kids;

    // The deque constructs its objects in place and they keep their addresses, which matters
    // because a Collection holds pointers to them. Declare a Family before its Collection so that
    // it is destroyed after it.
    Family(float x, float y, float z, int count) : kids(count) {
        parent.x = x;
        parent.y = y;
        parent.z = z;
    }
};

// Compares the targets, not x, y and z, since a layout writes only where an object should go. The
// checks are non-fatal, so one run reports every wrong axis and child.
void expectTarget(const WorldObject& object, const Point3& expected, const char* what, size_t index) {
    EXPECT_NEAR(object.targetX, expected.x, 1e-3) << what << ", child " << index;
    EXPECT_NEAR(object.targetY, expected.y, 1e-3) << what << ", child " << index;
    EXPECT_NEAR(object.targetZ, expected.z, 1e-3) << what << ", child " << index;
}

TEST(CollectionTest, EnlargesItsParentByATenthAboveTheFloor) {
    struct ScaleCase {
        float before, after;
    };
    // A scale of 3 grows to 3.3 and 0.1 still grows to 0.11, while 0.05 lies under the floor and
    // stays as it is.
    for (const ScaleCase& c : {ScaleCase{3, 3.3f}, ScaleCase{0.05f, 0.05f}, ScaleCase{0.1f, 0.11f}}) {
        WorldObject parent;
        parent.scale = c.before;
        Collection collection(&parent);
        EXPECT_FLOAT_EQ(parent.scale, c.after) << c.before;
        EXPECT_TRUE(collection.children.empty());
        EXPECT_EQ(collection.layout, 0);
        EXPECT_FALSE(collection.pendingRegistration);
    }
}

TEST(CollectionTest, GridFillsColumnsFromTheLeftAndRowsFromTheBottom) {
    struct GridCase {
        const char* what;
        Point3 parent;
        std::vector<Point3> expected;
    };
    const GridCase cases[] = {
        {"one child, parent at height 10", {0, 10, 0}, {{6, 12, 4}}},
        {"five children, parent at height 10",
         {0, 10, 0},
         {{-6, 8, 4}, {-6, 12, 4}, {-6, 16, 4}, {-2, 16, 4}, {2, 16, 4}}},
        {"three children, parent on the ground: lifted to start at 6",
         {0, 0, 0},
         {{-4, 6, 4}, {-4, 10, 4}, {0, 6, 4}}},
        {"two children: cells at exactly distance 4 stay empty", {0, 10, 0}, {{-4, 14, 4}, {4, 14, 4}}},
        {"a parent elsewhere", {10, 10, -7}, {{16, 12, -3}}},
        {"cells truncate toward zero", {-10.5f, 10, 0}, {{-4, 12, 4}}},
    };
    for (const GridCase& c : cases) {
        // The number of kids comes from the expected list, so its entries must stand in the order
        // the children are added.
        Family family(c.parent.x, c.parent.y, c.parent.z, static_cast<int>(c.expected.size()));
        Collection collection(&family.parent);
        for (WorldObject& kid : family.kids) {
            // Starts away from the default of 3, so the check below proves that the grid itself
            // set the scale.
            kid.scale = 1;
            collection.addChild(&kid);
        }
        collection.layoutGrid();
        EXPECT_EQ(collection.layout, 1) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            expectTarget(family.kids[i], c.expected[i], c.what, i);
            EXPECT_TRUE(family.kids[i].animating) << c.what << ", child " << i;
            EXPECT_EQ(family.kids[i].scale, 3) << c.what << ", child " << i;
            EXPECT_EQ(family.kids[i].x, 0) << "a layout never moves an object itself";
        }
    }
}

// One layout after a batch of changes equals one after every change only if
// no child is ever left without a cell.
TEST(CollectionTest, EveryChildGetsACellOfTheGrid) {
    const Point3 parents[] = {{0, 10, 0}, {0, 0, 0}, {-10.5f, 3.25f, 7}, {0.4f, 1.9f, -2}, {123.7f, -8.6f, 0}};
    for (const Point3& at : parents) {
        // Small counts and uneven parent positions shift which cells are available. A new Family
        // for each count starts with every animating flag false, so a true flag can only come from
        // this layout.
        for (int count = 1; count <= 60; ++count) {
            Family family(at.x, at.y, at.z, count);
            Collection collection(&family.parent);
            for (WorldObject& kid : family.kids) collection.addChild(&kid);
            collection.layoutGrid();
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(family.kids[i].animating) << count << " children around (" << at.x << ", " << at.y
                                                      << "): child " << i << " has no cell";
        }
    }
}

TEST(CollectionTest, SpiralStartsAboveTheParentAndOnlyTheFirstChildIsResized) {
    Family family(5, 10, -3, 4);
    Collection collection(&family.parent);
    // All differ from 3, so a resize of any child would show: the first goes from 1 to 3, the
    // others keep 2, 5 and 7.
    const float scales[] = {1, 2, 5, 7};
    for (size_t i = 0; i < 4; ++i) {
        family.kids[i].scale = scales[i];
        collection.addChild(&family.kids[i]);
    }
    collection.layoutSpiral();
    EXPECT_EQ(collection.layout, 2);
    // Offsets from the parent, turning from straight up towards +x while the distance in the x-y
    // plane grows: 4.5, then about 5.16, 5.73 and 6.24. The second child, for instance, belongs at
    // (9.1085, 13.1213, -1).
    const Point3 relative[] = {{0, 4.5f, 2}, {4.1085f, 3.1213f, 2}, {5.6686f, -0.8359f, 2}, {4.0739f, -4.7274f, 2}};
    for (size_t i = 0; i < 4; ++i) {
        expectTarget(family.kids[i], {5 + relative[i].x, 10 + relative[i].y, -3 + relative[i].z}, "spiral", i);
        EXPECT_TRUE(family.kids[i].animating);
        EXPECT_EQ(family.kids[i].scale, i == 0 ? 3 : scales[i]) << "child " << i;
    }
}

TEST(CollectionTest, RepeatedAddAndAbsentRemoveChangeNothing) {
    Family family(0, 10, 0, 2);
    Collection collection(&family.parent);
    WorldObject& child = family.kids[0];
    ASSERT_TRUE(collection.addChild(&child));
    collection.layoutGrid();
    // Wipes the traces of the first add and layout. 99 is no cell of this grid, so a repeated
    // layout would overwrite it and a repeated registration would raise the flag again.
    child.animating = false;
    child.targetX = child.targetY = child.targetZ = 99;
    collection.pendingRegistration = false;

    EXPECT_FALSE(collection.addChild(&child));
    EXPECT_FALSE(collection.removeChild(&family.kids[1]));
    EXPECT_EQ(collection.children.size(), 1u);
    EXPECT_TRUE(collection.contains(&child));
    EXPECT_FALSE(collection.contains(&family.kids[1]));
    EXPECT_FALSE(collection.pendingRegistration);
    EXPECT_FALSE(child.animating) << "not laid out again";
    EXPECT_EQ(child.targetX, 99);
}

TEST(CollectionTest, WithoutALayoutChildrenStayWhereTheyWere) {
    Family family(0, 10, 0, 1);
    Collection collection(&family.parent);
    EXPECT_TRUE(collection.addChild(&family.kids[0]));
    // Adding a child requests registration even when no layout is chosen.
    EXPECT_TRUE(collection.pendingRegistration);
    EXPECT_FALSE(family.kids[0].animating);
    EXPECT_EQ(family.kids[0].scale, 3);
}

TEST(CollectionTest, ALayoutChosenOnAnEmptyCollectionArrangesLaterChildren) {
    struct LayoutCase {
        const char* what;
        void (Collection::*choose)();
        int layout;
        Point3 firstTarget;
    };
    const LayoutCase cases[] = {
        {"grid", &Collection::layoutGrid, 1, {6, 12, 4}},
        {"spiral", &Collection::layoutSpiral, 2, {0, 14.5f, 2}},
    };
    for (const LayoutCase& c : cases) {
        Family family(0, 10, 0, 1);
        Collection collection(&family.parent);
        (collection.*c.choose)();
        // The choice must be stored although there was no child to place; addChild below relies on
        // it.
        EXPECT_EQ(collection.layout, c.layout) << c.what;
        collection.addChild(&family.kids[0]);
        EXPECT_TRUE(family.kids[0].animating) << c.what;
        expectTarget(family.kids[0], c.firstTarget, c.what, 0);
    }
}

TEST(CollectionTest, RemovingAChildFromAGridRearrangesFromTheFirstCell) {
    Family family(0, 0, 0, 3);
    Collection collection(&family.parent);
    for (WorldObject& kid : family.kids) collection.addChild(&kid);
    collection.layoutGrid();
    expectTarget(family.kids[2], {0, 6, 4}, "before", 2);

    EXPECT_TRUE(collection.removeChild(&family.kids[0]));
    ASSERT_EQ(collection.children.size(), 2u);
    EXPECT_EQ(collection.children[0], &family.kids[1]);
    EXPECT_EQ(collection.children[1], &family.kids[2]);
    // The remaining children keep their order and each moves up one cell: this one from (-4, 10,
    // 4) to the first cell, the next from (0, 6, 4) to the one just left.
    expectTarget(family.kids[1], {-4, 6, 4}, "after", 1);
    expectTarget(family.kids[2], {-4, 10, 4}, "after", 2);
}

// A collection restored from its kept parts stands as it was kept and then
// goes on as the one it was kept from: its next child takes the same place.
TEST(CollectionTest, MadeFromKeptPartsStandsStillAndLaysOutAsTheOneKept) {
    for (CollectionLayout layout : {LayoutNone, LayoutGrid, LayoutSpiral}) {
        // Both families share one position, so equal layouts give equal targets. The fourth kid of
        // each is held back for the final step.
        Family kept(5, 10, -3, 4), restored(5, 10, -3, 4);
        Collection original(&kept.parent);
        for (int i = 0; i < 3; ++i) original.addChild(&kept.kids[i]);
        if (layout == LayoutGrid) original.layoutGrid();
        if (layout == LayoutSpiral) original.layoutSpiral();
        // Must follow the construction of the original, which has already enlarged its parent.
        // Enlarging the copied scale a second time would turn 3.3 into 3.63.
        restored.parent.scale = kept.parent.scale;
        for (int i = 0; i < 3; ++i) {
            restored.kids[i].x = kept.kids[i].targetX;
            restored.kids[i].scale = kept.kids[i].scale;
        }

        // The first kid is listed twice on purpose: the repeat is dropped and the order of first
        // appearance stays.
        Collection again(&restored.parent, {&restored.kids[0], &restored.kids[1], &restored.kids[0], &restored.kids[2]},
                         layout);
        EXPECT_EQ(restored.parent.scale, kept.parent.scale) << layout << ": not enlarged again";
        ASSERT_EQ(again.children.size(), 3u) << layout;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(again.children[i], &restored.kids[i]) << layout;
            EXPECT_FALSE(restored.kids[i].animating) << layout << ": stands where it was kept";
            EXPECT_EQ(restored.kids[i].x, kept.kids[i].targetX) << layout;
        }
        EXPECT_EQ(again.layout, layout);
        EXPECT_TRUE(again.pendingRegistration) << layout;

        original.addChild(&kept.kids[3]);
        again.addChild(&restored.kids[3]);
        // Compares all four, because an add arranges the earlier children again too. Without a
        // layout both sides simply keep their untouched targets.
        for (size_t i = 0; i < 4; ++i)
            expectTarget(restored.kids[i], {kept.kids[i].targetX, kept.kids[i].targetY, kept.kids[i].targetZ},
                         "after the next child", i);
    }
}

}  // namespace
