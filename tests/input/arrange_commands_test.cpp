// Arranging a world of files through its general menu and grouping the
// selected documents: which items the menu has, where the documents go and
// in what order, what happens to collections, and what Ctrl+G does where.
#include <GL/glut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "menus/radial_menu.h"
#include "scene/collection.h"
#include "scene/message_lines.h"
#include "scene/world_object.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// Ids by which clickGeneralItem finds an item in the open menu; they must equal those the
// controller gives its items.
enum ItemId : int { ArrangeByName = 500, ArrangeByDate = 600, ArrangeBySize = 700, GroupSelected = 800 };

// Five documents backed by real files, since arranging goes by the files' names, dates and sizes.
// Index order is also name order, while size order differs from it, so a sort by the wrong key
// shows up.
struct ArrangeTest : ControllerTest {
    InRunFolder runFolder;
    fs::path folder;
    std::vector<WorldObject*> documents;  // their files' sizes: 50, 10, 40, 20, 30 bytes

    void SetUp() override {
        ControllerTest::SetUp();
        // Set before any menu opens: the arrange and group items and Ctrl+G belong to this mode.
        controller.worldOfFiles = true;
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("arrange-commands-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const char* names[] = {"a.png", "b.png", "c.png", "d.png", "e.png"};
        // Ascending, these give the indices 1, 3, 4, 2, 0, the order the size test expects.
        const int sizes[] = {50, 10, 40, 20, 30};
        for (int i = 0; i < 5; ++i) {
            std::string path = (folder / names[i]).string();
            files::writeFile(path, std::string(static_cast<std::size_t>(sizes[i]), 'x'));
            // A column along z from -8 to 8 in steps of 4, with the same x and y for all, so it is
            // not yet in reading order.
            WorldObject* document = controller.newDocument(30, 6, -8 + 4.0f * i);
            // newDocument gets only a position; this path is what ties the document to its file.
            document->sourcePath = path;
            scene.addObject(document);
            documents.push_back(document);
        }
    }
    void TearDown() override {
        fs::remove_all(folder);
        ControllerTest::TearDown();
    }

    // A right click on the sky, a frame, then a left click on the item: its
    // press and release come before the tick, as a quick click's do.
    void clickGeneralItem(int id) {
        // Near the top edge, clear of the documents. The menu is looked at only after a frame and
        // a tick have handled the click.
        rightClick({windowWidth() / 2, 20});
        renderFrame();
        controller.tick();
        // A failed ASSERT leaves this helper only, not the calling test, but it does so before
        // currentMenu is dereferenced.
        ASSERT_TRUE(controller.generalMenuOpen);
        ScreenPoint item = itemPosition(*controller.currentMenu, id);
        leftClick(item, item);
        controller.tick();
        renderFrame();
        controller.tick();
        EXPECT_FALSE(controller.generalMenuOpen);
    }

    // The line where the tests read what was undone or why a grouping was refused.
    std::string historyLine() const { return scene.hudLines[kHistoryLine]; }
};

// Where a glide will end, so an order can be checked without waiting for the documents to arrive.
Point3 targetOf(const WorldObject& object) { return {object.targetX, object.targetY, object.targetZ}; }

// Reading order: the next place is to the right, or up and back on the next row.
bool readsBefore(const Point3& a, const Point3& b) { return b.x > a.x || (b.y > a.y && b.z < a.z); }

}  // namespace

TEST_F(ArrangeTest, GeneralMenuOfAWorldOfFilesHasTheArrangeAndGroupItemsWithoutOverlap) {
    ScreenPoint at = centre();
    rightClick(at);
    renderFrame();
    controller.tick();
    const RadialMenu* menu = controller.currentMenu;
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> labels;
    for (const RadialMenuItem* item : menu->items) labels.push_back(item->label);
    // Compared as a sequence, so a changed order fails as well as a missing item. The centre item
    // is not among these.
    EXPECT_EQ(labels, (std::vector<std::string>{"Toggle Sky Texturing", "Toggle Ground Texturing",
                                                 "Create new Collection", "Arrange by Name", "Arrange by Date",
                                                 "Arrange by Size", "Group Selected"}));
    // Each item is checked against the next one round the ring; the modulo pairs the last with the
    // first.
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        const RadialMenuItem& a = *menu->items[i];
        const RadialMenuItem& b = *menu->items[(i + 1) % menu->items.size()];
        EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y), a.radius + b.radius) << a.label << " and " << b.label;
        // Item positions are relative to the menu's centre, so this is the distance from there to
        // the item's nearest edge.
        EXPECT_GT(std::hypot(a.x, a.y) - a.radius, menu->centerItem->radius) << a.label << " and the centre";
        // The item's own centre on the screen hits it.
        int x = static_cast<int>(menu->centerX + menu->offsetX + a.x);
        // Menu coordinates grow upwards, while hitTest takes window pixels counted from the top.
        int y = windowHeight() - static_cast<int>(menu->centerY + menu->offsetY + a.y);
        EXPECT_EQ(menu->hitTest(x, y), a.id) << a.label;
    }
    renderFrame();
}

// Free documents take the layout's places in the order; a parent's children
// come along, keeping their places around it, and are not arranged themselves.
TEST_F(ArrangeTest, ArrangeBySizeGlidesTheFreeDocumentsIntoReadingOrderAndCarriesChildren) {
    // The parent has the largest file but the first name, so it goes last by size and first by
    // name, and its child has to follow it both times.
    Collection* collection = addControllerCollection(documents[0]);
    WorldObject* child = controller.newDocument(30, 6, 30);
    scene.addObject(child);
    collection->addChild(child);
    collection->layoutGrid();
    // The parent is still at rest, so its position serves; the child may be gliding to its cell,
    // so its target is taken.
    Point3 childFromParent{child->targetX - documents[0]->x, child->targetY - documents[0]->y,
                           child->targetZ - documents[0]->z};

    struct Arrangement {
        int item;
        const char* label;
        std::vector<int> order;  // indices into `documents`
    };
    // Every file was written within the same second or so: by date the tie
    // breaks by name, and the order is the names'.
    const Arrangement arrangements[] = {{ArrangeBySize, "Arrange by Size", {1, 3, 4, 2, 0}},
                                        {ArrangeByName, "Arrange by Name", {0, 1, 2, 3, 4}}};
    // Filled by the first arrangement; the second must use exactly these places with the documents
    // in another order.
    std::vector<Point3> places;
    for (const Arrangement& arrangement : arrangements) {
        clickGeneralItem(arrangement.item);
        std::vector<Point3> targets;
        for (int index : arrangement.order) {
            // A document whose place has the x it already stands at need not be gliding.
            EXPECT_TRUE(documents[index]->animating || targetOf(*documents[index]).x == documents[index]->x)
                << arrangement.label;
            targets.push_back(targetOf(*documents[index]));
        }
        for (std::size_t i = 1; i < targets.size(); ++i)
            EXPECT_TRUE(readsBefore(targets[i - 1], targets[i])) << arrangement.label << " at " << i;
        // In the first round the comparison below is of the places with themselves; it starts to
        // count in the second.
        if (places.empty()) places = targets;
        EXPECT_EQ(targets.size(), places.size());
        for (std::size_t i = 0; i < targets.size(); ++i)
            EXPECT_TRUE(targets[i].x == places[i].x && targets[i].y == places[i].y && targets[i].z == places[i].z)
                << arrangement.label << ": the same places, in its own order";
        const WorldObject& parent = *documents[0];
        EXPECT_FLOAT_EQ(child->targetX - parent.targetX, childFromParent.x) << arrangement.label;
        EXPECT_FLOAT_EQ(child->targetY - parent.targetY, childFromParent.y) << arrangement.label;
        EXPECT_FLOAT_EQ(child->targetZ - parent.targetZ, childFromParent.z) << arrangement.label;
        // Enough frames for the glide to finish, so the next arrangement starts from documents at
        // rest.
        for (int frame = 0; frame < 100; ++frame) renderFrame();
        EXPECT_FALSE(documents[arrangement.order.back()]->animating) << "the glide ends";
    }
    // One undo takes back the latest arrangement only, the one by name.
    controller.undoLast();
    EXPECT_EQ(historyLine(), "Undone: Arrange by Name");
}

TEST_F(ArrangeTest, GroupSelectedMakesTheFirstTheParentAndTakesTheOthersOutOfTheirCollection) {
    // The old collection has documents[4] as parent and holds 2 and 3; the selection below takes 3
    // from it and leaves 2.
    Collection* old = addControllerCollection(documents[4]);
    old->addChildren({documents[2], documents[3]});
    old->layoutGrid();
    renderFrame();
    // The order matters: documents[1] comes first and becomes the parent, then 3 and 0 become
    // children in that order.
    selectByTick({documents[1], documents[3], documents[0]});
    // Read before the click, because grouping enlarges the parent.
    float parentScale = documents[1]->scale;
    clickGeneralItem(GroupSelected);

    ASSERT_EQ(scene.collections.size(), 2u);
    const Collection* made = scene.collections.back();
    // The scene and the controller each keep a list of collections, and both must end with the new
    // one.
    EXPECT_EQ(controller.collections.back(), made);
    EXPECT_EQ(made->parent, documents[1]);
    EXPECT_EQ(made->children, (std::deque<WorldObject*>{documents[3], documents[0]}));
    EXPECT_EQ(made->layout, LayoutGrid);
    EXPECT_FLOAT_EQ(documents[1]->scale, parentScale * 1.1f) << "a new collection's parent, as n makes one";
    EXPECT_EQ(old->children, std::deque<WorldObject*>{documents[2]});
    EXPECT_TRUE(documents[3]->animating && documents[0]->animating) << "they glide to their cells";

    // A single undo must remove the new collection and also put documents[3] back behind
    // documents[2] in the old one.
    controller.undoLast();
    EXPECT_EQ(historyLine(), "Undone: Group Selected");
    EXPECT_EQ(scene.collections.size(), 1u);
    EXPECT_EQ(old->children, (std::deque<WorldObject*>{documents[2], documents[3]}));
}

TEST_F(ArrangeTest, GroupingFewerThanTwoDocumentsChangesNothingAndSaysSo) {
    for (std::size_t count : {0, 1}) {
        std::vector<WorldObject*> chosen(documents.begin(), documents.begin() + count);
        controller.selected = chosen;
        // Cleared so that the second round cannot pass on the message left by the first.
        scene.hudLines[kHistoryLine].clear();
        clickGeneralItem(GroupSelected);
        EXPECT_EQ(historyLine(), "Group Selected: select two or more documents") << count << " selected";
        EXPECT_TRUE(scene.collections.empty());
        // A refused grouping must leave no step behind, or the next undo would appear to do
        // nothing.
        EXPECT_FALSE(controller.history.canUndo());
    }
}

TEST_F(ArrangeTest, CtrlGGroupsInAWorldOfFilesOnly) {
    // Two documents are enough to group, so when nothing happens below, the mode or the key is the
    // reason.
    controller.selected = {documents[2], documents[4]};
    controller.worldOfFiles = false;
    tapKey('g', GLUT_ACTIVE_CTRL);
    EXPECT_TRUE(scene.collections.empty()) << "the seed's world keeps its keys";
    controller.worldOfFiles = true;
    tapKey('g');
    tapKey('g', GLUT_ACTIVE_ALT);
    EXPECT_TRUE(scene.collections.empty()) << "g without Ctrl";
    tapKey('g', GLUT_ACTIVE_CTRL);
    ASSERT_EQ(scene.collections.size(), 1u);
    EXPECT_EQ(scene.collections.front()->parent, documents[2]);
    // A grouping that succeeds writes nothing here; the line is filled by the undo that follows.
    EXPECT_EQ(historyLine(), "");
    controller.undoLast();
    EXPECT_EQ(historyLine(), "Undone: Group Selected");
}
