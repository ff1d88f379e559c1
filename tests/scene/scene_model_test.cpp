/*
 * These tests pin the bookkeeping of a scene: which objects, collections and pick results it
 * lists, and how one deletion runs through all three lists. Objects are made on the heap and
 * handed to the scene, which destroys them on deletion, while collections are locals that the
 * scene knows only by address. Most checks therefore compare pointers, and the order of the lists
 * counts as well as their size. Grid positions are checked only where a deletion has to close a
 * gap in a layout.
 */
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <memory>

#include "scene/collection.h"
#include "scene_test_support.h"

namespace {

struct SceneModelTest : SceneTest {
    // The returned pointer stays usable because the scene lists that very object, but only until
    // deleteObject is called on it. The result of addObject can be ignored here, since an object
    // just made cannot be in the list yet.
    WorldObject* add(float x, float y, float z) {
        WorldObject* document = newDocument(&camera, x, y, z);
        scene.addObject(document);
        return document;
    }
};

TEST_F(SceneModelTest, NewSceneIsEmptyWithTenBlankLinesAndTenUnusedBookmarks) {
    EXPECT_TRUE(scene.objects.empty());
    EXPECT_TRUE(scene.collections.empty());
    EXPECT_TRUE(scene.pickResults.empty());
    ASSERT_EQ(scene.hudLines.size(), 10u);
    for (const std::string& line : scene.hudLines) EXPECT_EQ(line, "");
    ASSERT_EQ(scene.bookmarks.size(), 10u);
    for (const Bookmark& bookmark : scene.bookmarks) {
        EXPECT_FALSE(bookmark.valid);
        EXPECT_EQ(bookmark.x, 0);
        EXPECT_EQ(bookmark.yaw, 0);
    }
    EXPECT_FALSE(scene.flightActive);
    EXPECT_EQ(scene.camera, &camera);
}

TEST_F(SceneModelTest, AddingAnObjectTwiceKeepsOneEntry) {
    WorldObject* document = newDocument(&camera, 0, 0, 0);
    EXPECT_TRUE(scene.addObject(document));
    EXPECT_FALSE(scene.addObject(document));
    EXPECT_EQ(scene.objects.size(), 1u);
}

TEST_F(SceneModelTest, DeletingAnObjectOutsideTheWorldChangesNothing) {
    WorldObject* inside = add(0, 0, 0);
    // The scene never takes this object, so the unique_ptr frees it. It owns a real texture so
    // that glIsTexture can tell whether the refused deletion destroyed it all the same.
    std::unique_ptr<WorldObject> outside(newDocument(&camera, 1, 0, 0, solidTexture({1, 2, 3}), true));
    EXPECT_FALSE(scene.deleteObject(outside.get()));
    ASSERT_EQ(scene.objects.size(), 1u);
    EXPECT_EQ(scene.objects[0], inside);
    EXPECT_TRUE(glIsTexture(outside->texture)) << "not destroyed";
}

TEST_F(SceneModelTest, RegisteringACollectionAddsOnlyTheMissingObjects) {
    WorldObject* parent = add(0, 10, 0);
    WorldObject* first = newDocument(&camera, 1, 0, 0);
    WorldObject* second = newDocument(&camera, 2, 0, 0);
    Collection collection(parent);
    collection.addChild(first);
    collection.addChild(second);
    // One child is in the world before the collection is registered, as is the parent.
    // Registration then has only the second child to append, which gives three entries in the
    // order parent, first, second and no duplicates.
    scene.addObject(first);

    EXPECT_TRUE(scene.registerCollection(&collection));
    ASSERT_EQ(scene.objects.size(), 3u);
    EXPECT_EQ(scene.objects[0], parent);
    EXPECT_EQ(scene.objects[1], first);
    EXPECT_EQ(scene.objects[2], second);
    ASSERT_EQ(scene.collections.size(), 1u);
    EXPECT_EQ(scene.collections[0], &collection);
}

TEST_F(SceneModelTest, DeletingAParentUnregistersOnlyItsCollection) {
    WorldObject* parentA = add(0, 10, 0);
    WorldObject* parentB = add(50, 10, 0);
    Collection a(parentA), b(parentB);
    WorldObject* childA = newDocument(&camera, 1, 0, 0);
    a.addChild(childA);
    // This appends childA behind both parents, so the list reads parentA, parentB, childA.
    // Deleting parentA must close the gap without reordering, which leaves parentB and childA: a
    // child outlives its parent.
    scene.registerCollection(&a);
    scene.registerCollection(&b);

    EXPECT_TRUE(scene.deleteObject(parentA));
    ASSERT_EQ(scene.collections.size(), 1u);
    EXPECT_EQ(scene.collections[0], &b);
    ASSERT_EQ(scene.objects.size(), 2u);
    EXPECT_EQ(scene.objects[0], parentB);
    EXPECT_EQ(scene.objects[1], childA);
    EXPECT_TRUE(a.contains(childA)) << "the record keeps its children";
    // The deletion has already taken the collection off the list, so removing it by hand finds
    // nothing and reports false.
    EXPECT_FALSE(scene.removeCollection(&a));
}

// Both visited collections are laid out in a grid around a parent at height
// 10; after the deletion the remaining child moves into the first cell.
TEST_F(SceneModelTest, DeletingAnObjectTakesItOutOfEveryCollection) {
    struct DeleteCase {
        const char* what;
        bool parentOfFirst;
        size_t collectionsLeft;
    };
    const DeleteCase cases[] = {
        {"parent of the first, child of the second", true, 1},
        {"child of both", false, 2},
    };
    for (const DeleteCase& c : cases) {
        // Each case gets a scene of its own, so the counts and the last collection are not
        // affected by the case before.
        Scene world(&camera);
        auto make = [&](float x, float y, float z) {
            WorldObject* document = newDocument(&camera, x, y, z);
            world.addObject(document);
            return document;
        };
        WorldObject* victim = make(0, 10, 0);
        // The stand-alone parent has the same position as the victim, so the grid of the first
        // collection starts from x 0 and height 10 in both cases.
        WorldObject* parentA = c.parentOfFirst ? victim : make(0, 10, 0);
        WorldObject* parentB = make(100, 10, 0);
        WorldObject* keptA = make(1, 0, 0);
        WorldObject* keptB = make(2, 0, 0);
        Collection a(parentA), b(parentB);
        a.layoutGrid();
        b.layoutGrid();
        // The victim goes in ahead of the object that is kept, here and in the second collection,
        // so its removal frees the first cell and the kept object has to move up.
        if (!c.parentOfFirst) a.addChild(victim);
        a.addChild(keptA);
        b.addChild(victim);
        b.addChild(keptB);
        world.registerCollection(&a);
        world.registerCollection(&b);
        // Clearing the flags after the set-up means that a glide seen later can only have been
        // started by the deletion.
        keptA->animating = keptB->animating = false;

        EXPECT_TRUE(world.deleteObject(victim)) << c.what;
        EXPECT_EQ(world.collections.size(), c.collectionsLeft) << c.what;
        EXPECT_EQ(world.collections.back(), &b) << c.what;
        EXPECT_FALSE(a.contains(victim)) << c.what;
        EXPECT_FALSE(b.contains(victim)) << c.what;
        EXPECT_TRUE(keptB->animating) << c.what << ": the second is laid out again";
        // The first cell lies 6 to the right of the parent and 2 above it: 100 + 6 = 106 and 10 +
        // 2 = 12. For the first collection, whose parent is at x 0, the same offsets give 6 and
        // 12.
        EXPECT_EQ(keptB->targetX, 106) << c.what;
        EXPECT_EQ(keptB->targetY, 12) << c.what;
        // When the victim was the parent, the first collection has left the scene, so nothing is
        // expected of its remaining child.
        if (!c.parentOfFirst) {
            EXPECT_TRUE(keptA->animating) << c.what << ": the first is laid out again";
            EXPECT_EQ(keptA->targetX, 6) << c.what;
            EXPECT_EQ(keptA->targetY, 12) << c.what;
        }
        for (WorldObject* object : world.objects) EXPECT_NE(object, victim) << c.what;
    }
}

TEST_F(SceneModelTest, ADeletedObjectLeavesThePickQueue) {
    WorldObject* kept = add(0, 0, 0);
    WorldObject* doomed = add(1, 0, 0);
    // The doomed object is queued on both sides of the kept one, so removing just its first entry
    // would fail the test.
    scene.pickResults = {doomed, kept, doomed};
    EXPECT_TRUE(scene.deleteObject(doomed));
    ASSERT_EQ(scene.pickResults.size(), 1u);
    EXPECT_EQ(scene.pickResults[0], kept);
}

TEST_F(SceneModelTest, PickResultsComeOutOldestFirstThenNull) {
    WorldObject* first = add(0, 0, 0);
    WorldObject* second = add(1, 0, 0);
    WorldObject* third = add(2, 0, 0);
    // The queue order differs from the order in which the objects were added, which shows that
    // popping follows the queue and not the object list.
    scene.pickResults = {second, first, third};
    EXPECT_EQ(scene.popPickResult(), second);
    EXPECT_EQ(scene.popPickResult(), first);
    EXPECT_EQ(scene.popPickResult(), third);
    EXPECT_EQ(scene.popPickResult(), nullptr);
    EXPECT_EQ(scene.objects.size(), 3u) << "popping does not remove objects";
}

}  // namespace
