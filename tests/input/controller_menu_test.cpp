// The two radial menus: which one a right click opens, what their items do,
// and that nothing keeps a pointer to a menu, collection or object that went.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "controller_fixture.h"
#include "menus/radial_menu.h"
#include "scene/collection.h"
#include "scene/world_object.h"

namespace {

using ControllerMenuTest = ControllerTest;
using Items = std::vector<std::pair<std::string, int>>;

// Label and id of the ring's items in their order; the centre item is kept apart from them, so
// "Exit" does not show up here.
Items ringOf(const RadialMenu& menu) {
    Items items;
    for (const RadialMenuItem* item : menu.items) items.emplace_back(item->label, item->id);
    return items;
}

// Compares addresses only and never reads through value, so it can also be asked about an object
// that has been deleted.
template <typename List, typename T>
bool holds(const List& list, const T* value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

TEST_F(ControllerMenuTest, RightClickOnNothingOpensTheGeneralMenuCentredThereWithExitInTheMiddle) {
    // Near the centre, so that the ring needs no shift to stay on the screen.
    ScreenPoint at{windowWidth() / 2 - 62, windowHeight() / 2 - 2};
    // Press and release fall on the same point, so the look travels nowhere and the release counts
    // as a click. It only files the request: the checks below find the pick asked for, at one
    // pixel and not as a rectangle.
    rightClick(at);
    EXPECT_FALSE(controller.mouseLookActive);
    EXPECT_TRUE(controller.menuRequested);
    EXPECT_TRUE(scene.pickRequested);
    EXPECT_FALSE(scene.rectanglePick);
    EXPECT_EQ(scene.pickX, at.x);
    EXPECT_EQ(scene.pickY, at.y);
    EXPECT_EQ(scene.pickSize, 1);

    // A tick ahead of the frame has no pick to judge by. It must leave the request standing, or
    // the click would be lost.
    controller.tick();
    EXPECT_EQ(controller.currentMenu, nullptr) << "no menu before the frame has picked";
    EXPECT_TRUE(controller.menuRequested);

    // The frame serves the pick and finds nothing under the pointer, which the next tick answers
    // with the general menu.
    renderFrame();
    controller.tick();
    EXPECT_FALSE(controller.menuRequested);
    EXPECT_TRUE(controller.generalMenuOpen);
    EXPECT_FALSE(controller.collectionMenuOpen);
    EXPECT_EQ(controller.menuCollection, nullptr);
    const RadialMenu* menu = controller.currentMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name, "general menu");
    EXPECT_EQ(scene.openMenus, std::deque<RadialMenu*>{controller.currentMenu});
    EXPECT_EQ(menu->centerX, at.x);
    // The menu counts y upwards: a click at y 298 in a window 600 high gives a centerY of 302.
    EXPECT_EQ(menu->centerY, windowHeight() - at.y);
    EXPECT_EQ(menu->offsetX, 0);
    EXPECT_EQ(menu->offsetY, 0);
    ASSERT_NE(menu->centerItem, nullptr);
    EXPECT_EQ(menu->centerItem->label, "Exit");
    EXPECT_EQ(menu->hitTest(at.x, at.y), 100);
    EXPECT_EQ(ringOf(*menu),
              (Items{{"Toggle Sky Texturing", 200}, {"Toggle Ground Texturing", 300}, {"Create new Collection", 400}}));
    renderFrame();
}

TEST_F(ControllerMenuTest, RightClickOnAnObjectThatIsNoCollectionParentOpensNothing) {
    WorldObject* plain = addDocument(30, 10, 0);
    Collection* collection = addControllerCollection(addDocument(30, 10, 8));
    // The clicked object belongs to a collection but heads none, so it must neither open that
    // collection's menu nor pass for empty space and open the general one.
    collection->addChild(plain);  // a child is no parent
    rightClick(screenOf(*plain));
    renderFrame();
    controller.tick();
    EXPECT_FALSE(controller.menuRequested);
    EXPECT_FALSE(controller.generalMenuOpen);
    EXPECT_FALSE(controller.collectionMenuOpen);
    EXPECT_EQ(controller.menuCollection, nullptr);
    EXPECT_EQ(controller.currentMenu, nullptr);
    EXPECT_TRUE(scene.openMenus.empty());
    EXPECT_TRUE(scene.pickResults.empty()) << "the one result was taken";
}

TEST_F(ControllerMenuTest, RightClickOnACollectionParentReplacesAnOpenGeneralMenu) {
    WorldObject* parent = addDocument(30, 10, 6);
    Collection* collection = addControllerCollection(parent);
    // The parent stands at z 6, so the mirrored point at z -6 shows nothing and brings up the
    // general menu first.
    rightClick(screenOf(30, 10, -6));
    renderFrame();
    controller.tick();
    ASSERT_TRUE(controller.generalMenuOpen);

    ScreenPoint at = screenOf(*parent);
    rightClick(at);
    renderFrame();
    controller.tick();
    EXPECT_FALSE(controller.generalMenuOpen);
    EXPECT_TRUE(controller.collectionMenuOpen);
    EXPECT_EQ(controller.menuCollection, collection);
    const RadialMenu* menu = controller.currentMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->name, "collection menu");
    EXPECT_EQ(menu->centerItem, nullptr);
    EXPECT_EQ(menu->centerX, at.x);
    EXPECT_EQ(menu->centerY, windowHeight() - at.y);
    EXPECT_EQ(ringOf(*menu), (Items{{"Add Child", 100}, {"Add 20 Children", 150}, {"Sort in Grid", 200},
                                    {"Sort in Spiral", 300}}));
    // Exactly one entry: the general menu has to leave the scene's list when the new one enters
    // it.
    EXPECT_EQ(scene.openMenus, std::deque<RadialMenu*>{controller.currentMenu});
    renderFrame();  // draws the open menus: a freed one would be read here
}

TEST_F(ControllerMenuTest, AddChildCreatesTheChildOnTheParentsPositionTruncated) {
    InRunFolder folder;
    WorldObject* parent = addDocument(10.7f, 23.2f, -5.9f);
    // Puts the camera level with the parent and 30.7 in front of it, so that the parent is drawn
    // at the window's centre for the right click.
    camera.x = -20;
    camera.y = 23.2f;
    camera.z = -5.9f;
    Collection* collection = addControllerCollection(parent);
    rightClick(screenOf(*parent));
    renderFrame();
    controller.tick();
    ASSERT_TRUE(controller.collectionMenuOpen);
    ASSERT_EQ(controller.menuCollection, collection);

    ScreenPoint item = itemPosition(*controller.currentMenu, 100);
    // The press only records the item it hit; the command itself runs in the tick below.
    controller.mouseButton(LeftButton, ButtonDown, item.x, item.y);
    EXPECT_TRUE(controller.menuClickPending);
    EXPECT_EQ(controller.menuHitId, 100);
    controller.tick();

    ASSERT_EQ(collection->children.size(), 1u);
    const WorldObject* child = collection->children.front();
    // The fractions are cut towards zero: 10.7 gives 10, 23.2 gives 23, and -5.9 gives -5, where
    // rounding down would give -6.
    EXPECT_EQ(child->x, 10);
    EXPECT_EQ(child->y, 23);
    EXPECT_EQ(child->z, -5);
    EXPECT_EQ(child->kind, ObjectKind::Document);
    EXPECT_TRUE(child->ownsTexture);
    EXPECT_TRUE(glIsTexture(child->texture)) << "a share of the document image";
    EXPECT_FALSE(controller.collectionMenuOpen);
    EXPECT_FALSE(controller.menuClickPending);
    EXPECT_TRUE(scene.openMenus.empty());

    // Until a frame is drawn the child is known to its collection alone; this one registers it
    // with the scene, beside the parent.
    renderFrame();
    EXPECT_TRUE(holds(scene.objects, child)) << "the next frame makes it a world object";
    EXPECT_EQ(scene.objects.size(), 2u);
}

// A deleted parent must never match a pick result and no command may read it.
TEST_F(ControllerMenuTest, DeletingAParentDropsItsCollectionClosesItsMenuAndAdoptsItsWaitingChildren) {
    InRunFolder folder;
    WorldObject* parent = addDocument(30, 10, 0);
    WorldObject* otherParent = addDocument(30, 10, 8);
    Collection* doomed = addControllerCollection(parent);
    Collection* kept = addControllerCollection(otherParent);
    ScreenPoint at = screenOf(*parent);
    rightClick(at);
    renderFrame();
    controller.tick();
    ASSERT_EQ(controller.menuCollection, doomed);
    RadialMenu* menu = controller.currentMenu;
    ASSERT_TRUE(isOpen(menu));

    // Two children in different states: the frame below makes this one a world object, while the
    // next one is added after it and still waits when its parent is deleted.
    WorldObject* registered = controller.newDocument(30, 10, 0);
    doomed->addChild(registered);
    renderFrame();
    WorldObject* waiting = controller.newDocument(30, 10, 0);
    doomed->addChild(waiting);
    ASSERT_FALSE(holds(scene.objects, waiting));

    selectByTick({parent});
    // Assigned after selectByTick, whose tick has already made the selection, so these two stay
    // queued while the parent is deleted.
    scene.pickResults = {parent, otherParent};  // results still queued for a later step
    // "Add Child" pressed in the same tick: the click must not read the parent.
    ScreenPoint item = itemPosition(*menu, 100);
    // The item's position is worked out and pressed while the menu still exists; the delete key
    // follows before any tick, so a single tick meets both the click and the deletion.
    controller.mouseButton(LeftButton, ButtonDown, item.x, item.y);
    ASSERT_TRUE(controller.menuClickPending);
    pressKey(kBindingDelete);
    controller.tick();

    EXPECT_EQ(controller.collections, std::deque<Collection*>{kept});
    EXPECT_EQ(scene.collections, std::deque<Collection*>{kept});
    EXPECT_FALSE(controller.collectionMenuOpen);
    EXPECT_EQ(controller.menuCollection, nullptr);
    // isOpen looks for the address only, so the closed menu is not read through the old pointer.
    EXPECT_FALSE(isOpen(menu));
    EXPECT_FALSE(holds(scene.objects, parent));
    EXPECT_TRUE(holds(scene.objects, registered));
    EXPECT_TRUE(holds(scene.objects, waiting)) << "the scene owns the children now";
    // Only the deleted parent leaves the queue; the other result keeps its place for the later
    // step.
    EXPECT_EQ(scene.pickResults, std::deque<WorldObject*>{otherParent});
    EXPECT_TRUE(controller.selected.empty());
    EXPECT_FALSE(controller.menuClickPending);
    // The three are the other parent, the registered child and the one that was waiting; a fourth
    // would be the work of the pending "Add Child".
    EXPECT_EQ(scene.objects.size(), 3u) << "no child was added";

    // A press where the menu was runs nothing: no menu is open.
    controller.mouseButton(LeftButton, ButtonDown, item.x, item.y);
    EXPECT_FALSE(controller.menuClickPending);
    controller.tick();
    renderFrame();
    EXPECT_EQ(scene.objects.size(), 3u);
}

// Run under the leak checker: a child no frame has registered is freed with its controller, and
// one the scene already owns is left to the scene (a second free would abort the run).
TEST_F(ControllerMenuTest, AControllerGoingAwayFreesTheChildrenNoFrameRegistered) {
    InRunFolder folder;
    WorldObject* registered = nullptr;
    {
        // A second controller on the fixture's scene. It ends with this block while the scene
        // lives on, so what it leaves behind can be checked.
        InteractionController passing(&context);
        passing.keyPressed(keyEvent('n', true));
        ASSERT_EQ(passing.collections.size(), 1u);
        Collection* collection = passing.collections.front();
        registered = passing.newDocument(1, 2, 3);
        collection->addChild(registered);
        // Draws the line between the two cases: the child added before this frame passes to the
        // scene, the two added after it stay with the controller.
        renderFrame();
        collection->addChild(passing.newDocument(1, 2, 3));
        collection->addChild(passing.newDocument(1, 2, 3));
        // The scene outlives this controller, so the collection is taken off its list while it
        // still exists.
        scene.removeCollection(collection);
    }
    EXPECT_TRUE(holds(scene.objects, registered));
    EXPECT_EQ(scene.objects.size(), 2u) << "the parent and the registered child";
}

TEST_F(ControllerMenuTest, DeletedChildLeavesItsCollection) {
    WorldObject* parent = addDocument(30, 10, 0);
    WorldObject* doomed = addDocument(30, 10, -8);
    WorldObject* kept = addDocument(30, 10, 8);
    Collection* collection = addControllerCollection(parent);
    collection->addChild(doomed);
    collection->addChild(kept);
    renderFrame();
    selectByTick({doomed});
    pressKey(kBindingDelete);
    controller.tick();
    // Deleting a child takes only that child out; the collection, its parent and the other child
    // stay.
    EXPECT_EQ(collection->children, std::deque<WorldObject*>{kept});
    EXPECT_EQ(controller.collections, std::deque<Collection*>{collection});
    EXPECT_TRUE(controller.selected.empty());
    renderFrame();  // draws the links of what is left
}

// The menu replaced is freed (the leak check at exit tells); the scene never
// holds more than the one menu the controller keeps.
TEST_F(ControllerMenuTest, OpeningMenusAgainAndAgainKeepsOnlyTheLastOne) {
    WorldObject* parent = addDocument(30, 10, 6);
    addControllerCollection(parent);
    // The camera does not move during the rounds, so both points are worked out once.
    ScreenPoint onParent = screenOf(*parent);
    ScreenPoint onNothing = screenOf(30, 10, -6);
    for (int i = 0; i < 30; ++i) {
        // Two rounds on nothing, then one on the parent: this covers a general menu replaced by
        // another, by a collection menu, and a collection menu replaced by a general one.
        rightClick(i % 3 == 2 ? onParent : onNothing);
        renderFrame();
        controller.tick();
        ASSERT_NE(controller.currentMenu, nullptr) << "round " << i;
        EXPECT_EQ(scene.openMenus, std::deque<RadialMenu*>{controller.currentMenu}) << "round " << i;
        EXPECT_EQ(controller.currentMenu->name, i % 3 == 2 ? "collection menu" : "general menu") << "round " << i;
        renderFrame();
    }
}
