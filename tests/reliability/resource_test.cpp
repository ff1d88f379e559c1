// Resources over many creations and deletions through the controller, as the n key, the
// collection menu and Delete make them: no texture or display list of a deleted object stays
// alive, no list that is read again points to a deleted object or a replaced menu, and resident
// memory stays flat over repeated cycles of a twenty-child collection.
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <vector>

#include "controller_fixture.h"
#include "menus/radial_menu.h"
#include "scene/collection.h"
#include "scene/world_object.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
const bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool kAddressSanitizer = true;
#else
const bool kAddressSanitizer = false;
#endif
#else
const bool kAddressSanitizer = false;
#endif

const int kAddTwentyChildren = 150;
const int kAddChild = 100;
const unsigned char kDelete = 127;

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The GL names an object holds, taken before it goes.
struct Names {
    std::vector<GLuint> textures;
    std::vector<GLuint> lists;
};

template <typename List, typename Pointer>
bool holds(const List& list, Pointer pointer) {
    return std::find(list.begin(), list.end(), pointer) != list.end();
}

}  // namespace

struct Resources : ControllerTest {
    InRunFolder runFolder;  // documents read images/doc2.jpg

    // Above the parents' height and looking down, so a new parent moves under the screen centre.
    // New children stand on the parent's position truncated toward the origin: looking toward
    // the origin from x = 200 puts them just behind their parent, which stays clickable.
    const float kHeading = 180;
    void SetUp() override {
        ControllerTest::SetUp();
        camera.x = 200;
        camera.y = 40;
        camera.yaw = kHeading;
        camera.pitch = -20;
    }

    // A frame as the program draws it, finished as its buffer swap would finish it (the
    // software renderer keeps unfinished frames' memory).
    void frame() {
        renderFrame();
        glFinish();
    }

    // n, then "Add 20 Children" (or "Add Child") from the parent's menu, as a user does it; the
    // parent is made with the camera turned by `yaw`, so collections can stand apart.
    Collection* makeCollection(int item = kAddTwentyChildren, float yaw = 0) {
        camera.yaw = kHeading + yaw;
        tapKey('n');
        Collection* made = controller.collections.back();
        frame();  // the parent moves under the centre
        rightClick(screenOf(*made->parent));
        frame();
        ticks(1);
        EXPECT_TRUE(controller.collectionMenuOpen);
        EXPECT_EQ(controller.menuCollection, made);
        if (!controller.currentMenu) return made;
        ScreenPoint at = itemPosition(*controller.currentMenu, item);
        leftClick(at, at);
        ticks(1);
        frame();  // the children become world objects
        ticks(1);
        camera.yaw = kHeading;
        return made;
    }

    // A rubber band over the whole window: everything in view.
    void selectEverything() {
        leftClick({1, 1}, {windowWidth() - 2, windowHeight() - 2});
        frame();
        ticks(1);
    }

    Names namesOf(const std::vector<WorldObject*>& objects) {
        Names names;
        for (const WorldObject* object : objects) {
            if (object->ownsTexture) names.textures.push_back(object->texture);
            if (object->modelList != 0) names.lists.push_back(object->modelList);
        }
        return names;
    }

    ::testing::AssertionResult alive(const Names& names, bool expected) {
        for (GLuint texture : names.textures)
            if (static_cast<bool>(glIsTexture(texture)) != expected)
                return ::testing::AssertionFailure() << "texture " << texture << (expected ? " is not" : " is still")
                                                     << " alive";
        for (GLuint list : names.lists)
            if (static_cast<bool>(glIsList(list)) != expected)
                return ::testing::AssertionFailure() << "display list " << list << (expected ? " is not" : " is still")
                                                     << " alive";
        return ::testing::AssertionSuccess();
    }

    // Delete what is selected, then nothing that is read again may still point to it. The
    // pointers are only compared, never followed.
    ::testing::AssertionResult deleteSelectionLeavesNoTrace() {
        std::vector<WorldObject*> doomed = controller.selected;
        Names names = namesOf(doomed);
        if (!alive(names, true)) return alive(names, true) << " before the delete";
        tapKey(kDelete);
        ticks(1);
        if (!controller.selected.empty()) return ::testing::AssertionFailure() << "the selection was kept";
        // The deletion's step holds them for an undo, textures and lists included, and frees them when it goes.
        if (!alive(names, true)) return alive(names, true) << " while the deletion can be undone";
        controller.history.clear();
        // Documents of one file share its texture: it goes with the last of them.
        Names released = names;
        released.textures.clear();
        for (GLuint texture : names.textures) {
            if (stillShown(texture)) {
                if (!glIsTexture(texture)) return ::testing::AssertionFailure() << "a texture still shown was deleted";
            } else {
                released.textures.push_back(texture);
            }
        }
        if (!alive(released, false)) return alive(released, false);
        std::set<const WorldObject*> gone(doomed.begin(), doomed.end());
        auto check = [&](const WorldObject* object, const char* where) -> ::testing::AssertionResult {
            if (gone.count(object)) return ::testing::AssertionFailure() << "a deleted object is still in " << where;
            return ::testing::AssertionSuccess();
        };
        for (const WorldObject* object : scene.objects)
            if (auto r = check(object, "the scene's objects"); !r) return r;
        for (const WorldObject* object : scene.pickResults)
            if (auto r = check(object, "the pick results"); !r) return r;
        for (const auto* list : {&scene.collections, &controller.collections})
            for (const Collection* collection : *list) {
                if (auto r = check(collection->parent, "a collection's parent"); !r) return r;
                for (const WorldObject* child : collection->children)
                    if (auto r = check(child, "a collection's children"); !r) return r;
            }
        for (const Collection* collection : scene.collections)
            if (!holds(controller.collections, collection))
                return ::testing::AssertionFailure() << "the scene draws a collection the controller dropped";
        if (controller.menuCollection && !holds(controller.collections, controller.menuCollection))
            return ::testing::AssertionFailure() << "the open menu's collection was dropped";
        return ::testing::AssertionSuccess();
    }

    bool stillShown(GLuint texture) {
        for (const WorldObject* object : scene.objects)
            if (object->ownsTexture && object->texture == texture) return true;
        for (const Collection* collection : controller.collections)
            for (const WorldObject* child : collection->children)
                if (child->ownsTexture && child->texture == texture) return true;
        return false;
    }

    // Only the menu the controller built last may be open: any other has been released.
    ::testing::AssertionResult menusAreCurrent() {
        for (const RadialMenu* menu : scene.openMenus)
            if (menu != controller.currentMenu)
                return ::testing::AssertionFailure() << "an open menu is not the controller's current one";
        return ::testing::AssertionSuccess();
    }

    size_t everyObject() { return scene.objects.size(); }
};

TEST_F(Resources, DeletingParentsAndChildrenReleasesTheirTexturesListsAndEveryPointer) {
    Collection* first = makeCollection();
    ASSERT_EQ(first->children.size(), 20u);
    Collection* second = makeCollection(kAddChild, 15);
    ASSERT_EQ(second->children.size(), 1u);
    ASSERT_EQ(everyObject(), 23u);
    EXPECT_TRUE(menusAreCurrent());

    // With the second collection's menu open, its parent alone is deleted: the menu closes and
    // the child stays in the world.
    WorldObject* secondParent = second->parent;
    WorldObject* secondChild = second->children.front();
    rightClick(screenOf(*secondParent));
    frame();
    ticks(1);
    ASSERT_TRUE(controller.collectionMenuOpen);
    ASSERT_EQ(controller.menuCollection, second);
    selectByTick({secondParent});
    EXPECT_TRUE(deleteSelectionLeavesNoTrace());
    EXPECT_FALSE(controller.collectionMenuOpen);
    EXPECT_EQ(controller.menuCollection, nullptr);
    EXPECT_TRUE(scene.openMenus.empty());
    EXPECT_TRUE(holds(scene.objects, secondChild));
    EXPECT_EQ(controller.collections.size(), 1u);
    frame();  // draws and picks with what is left
    ticks(1);

    // A right click where the parent stood opens no menu for the dropped collection.
    rightClick(screenOf(*secondChild));
    frame();
    ticks(1);
    EXPECT_FALSE(controller.collectionMenuOpen);
    EXPECT_TRUE(menusAreCurrent());

    // Children added to a collection and its parent deleted before any frame registered them:
    // they become world objects (so the scene frees them), not lost ones.
    rightClick(screenOf(*first->parent));
    frame();
    ticks(1);
    ASSERT_TRUE(controller.collectionMenuOpen);
    ScreenPoint add = itemPosition(*controller.currentMenu, kAddTwentyChildren);
    leftClick(add, add);
    ticks(1);
    ASSERT_EQ(first->children.size(), 40u);
    selectByTick({first->parent});
    size_t before = everyObject();
    EXPECT_TRUE(deleteSelectionLeavesNoTrace());
    EXPECT_EQ(everyObject(), before - 1 + 20) << "the twenty unregistered children are world objects now";

    // Everything else, in one rubber band.
    frame();
    selectEverything();
    ASSERT_EQ(controller.selected.size(), everyObject());
    EXPECT_TRUE(deleteSelectionLeavesNoTrace());
    EXPECT_EQ(everyObject(), 0u);
    EXPECT_TRUE(scene.collections.empty());
    EXPECT_TRUE(controller.collections.empty());
    EXPECT_TRUE(scene.pickResults.empty());
    frame();
    ticks(1);
}

TEST_F(Resources, MenusOpenedAgainAndAgainLeaveOnlyTheCurrentOneOpen) {
    Collection* made = makeCollection(kAddChild);
    ScreenPoint parent = screenOf(*made->parent);
    ScreenPoint ground{100, windowHeight() - 100};
    for (int i = 0; i < 48; ++i) {
        // Two of a kind, then two of the other: every menu replaces one of its own name and one of
        // the other, open or closed by a click on no item.
        bool onParent = (i / 2) % 2 == 1;
        rightClick(onParent ? parent : ground);
        frame();
        ticks(1);
        ASSERT_TRUE(onParent ? controller.collectionMenuOpen : controller.generalMenuOpen) << i;
        ASSERT_TRUE(menusAreCurrent()) << i;
        ASSERT_EQ(scene.openMenus.size(), 1u) << i;
        if (i % 3 == 0) {
            leftClick({windowWidth() - 5, 5}, {windowWidth() - 5, 5});
            ticks(1);
            ASSERT_TRUE(scene.openMenus.empty()) << i;
        }
        frame();
        ticks(1);  // the click's own pick, served and applied
    }
}

TEST_F(Resources, MemoryStaysFlatOverTwentyCyclesOfATwentyChildCollection) {
    auto cycle = [&] {
        makeCollection();
        selectEverything();
        EXPECT_EQ(controller.selected.size(), 21u);
        EXPECT_TRUE(deleteSelectionLeavesNoTrace());
        EXPECT_EQ(everyObject(), 0u);
        frame();
    };
    for (int i = 0; i < 3; ++i) cycle();  // the driver's and the allocator's pools fill up first
    long warm = residentBytes();
    long highest = warm;
    for (int i = 0; i < 20; ++i) {
        cycle();
        highest = std::max(highest, residentBytes());
        if (HasFailure()) return;
    }
    long last = residentBytes();
    std::cout << "[ memory ] resident after 3 warm-up cycles " << warm / 1024 << " KiB, highest over 20 cycles "
              << highest / 1024 << " KiB, after them " << last / 1024 << " KiB\n";
    RecordProperty("warm_kib", static_cast<int>(warm / 1024));
    RecordProperty("highest_kib", static_cast<int>(highest / 1024));
    // The sanitizer's quarantine holds freed memory back; its leak check at exit applies instead.
    if (kAddressSanitizer) return;
    // One cycle holds 21 textures of 256x256 (about 7 MB); a leak of them would add that much per cycle.
    const long allowance = std::max(warm / 10, 4L * 1024 * 1024);
    EXPECT_LE(last - warm, allowance) << "resident memory grew from " << warm << " to " << last << " bytes";
}
