// Undo and redo of every change the controller makes: the world after an undo
// is the world before, field by field, and after a redo the world after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controller_fixture.h"
#include "assets/texture_registry.h"
#include "scene/collection.h"
#include "scene/message_lines.h"
#include "scene/world_object.h"
#include "state/arrangement_capture.h"
#include "state/arrangement_json.h"

namespace {

// Both enums are unscoped, so their values pass straight into the int menuHitId. 200 and 300 stand
// for different commands in the two menus: an id has a meaning only together with the menu whose
// open flag is set beside it.
enum GeneralItemId : int { ToggleSky = 200, ToggleGround = 300, NewCollection = 400 };
enum CollectionItemId : int { AddChild = 100, AddTwenty = 150, SortGrid = 200, SortSpiral = 300 };

// Each test starts from the same settled world and compares worlds as text: world() writes one
// down, a test changes, undoes or redoes, and a second text has to match the first.
struct HistoryTest : ControllerTest {
    InRunFolder runFolder;
    // Stands in for addresses in the text of world(). Entries are kept for the whole test, so an
    // object that leaves with an undo and returns with a redo must be the same object to get its
    // old number back.
    std::map<const void*, int> names;  // every object and collection seen, by the order first seen
    std::vector<WorldObject*> documents;
    Collection* collection = nullptr;

    void SetUp() override {
        ControllerTest::SetUp();
        // Five documents ahead, the third a parent of three laid out in a grid.
        for (int i = 0; i < 5; ++i) documents.push_back(controller.newDocument(30, 6 + 3.0f * i, -8 + 4.0f * i));
        // The world is built by direct calls, not by the controller's commands. The tests count on
        // an empty history here: several expect "Nothing to undo" once their own changes are
        // undone.
        for (WorldObject* document : documents) scene.addObject(document);
        documents[1]->setBaseColor(0.2f, 0.4f, 0.6f);
        documents[1]->scale = 4.5f;
        collection = addControllerCollection(documents[2]);
        // The order matters to a later test: documents[0] is the second child, and a deletion that
        // is undone must bring it back to children[1].
        collection->addChildren({documents[3], documents[0], documents[4]});
        collection->layoutGrid();
        settle();
    }

    // Frames until every glide has ended and every child is registered.
    void settle() {
        // A frame and a tick come before the first check, so even a world at rest gets one round.
        // The bound of 200 keeps a glide that does not end from hanging the test; the caller is
        // not told when it is reached.
        for (int frame = 0; frame < 200; ++frame) {
            renderFrame();
            controller.tick();
            bool moving = false;
            for (const WorldObject* object : scene.objects) moving = moving || object->animating;
            if (!moving) return;
        }
    }

    // The size is read before emplace inserts, so new items get 0, 1, 2 and so on, and a known
    // item keeps its number because emplace leaves an existing entry alone. A null parent gets a
    // number like any other pointer.
    int nameOf(const void* item) { return names.emplace(item, static_cast<int>(names.size())).first->second; }

    // The world by value: objects in the scene's order with every field a
    // change can reach, the collections in both lists, the switches.
    std::string world() {
        std::ostringstream out;
        // Nine significant digits are enough to tell any two different floats apart, so equal
        // texts mean equal values and not just close ones.
        out.precision(9);
        for (const WorldObject* o : scene.objects)
            out << "object " << nameOf(o) << " at " << o->x << " " << o->y << " " << o->z << " target " << o->targetX
                << " " << o->targetY << " " << o->targetZ << (o->animating ? " gliding" : "") << " scale " << o->scale
                << " colour " << o->baseColor[0] << " " << o->baseColor[1] << " " << o->baseColor[2] << " texture "
                << o->texture << " " << o->sourcePath << "\n";
        auto listCollections = [&](const char* list, const std::deque<Collection*>& collections) {
            // Membership is checked in two ways, by the children list and by contains(). If a
            // change updates one without the other, the mark in the text makes the comparison
            // fail.
            for (const Collection* c : collections) {
                out << list << " " << nameOf(c) << " parent " << nameOf(c->parent) << " layout " << c->layout
                    << " children";
                for (const WorldObject* child : c->children)
                    out << " " << nameOf(child) << (c->contains(child) ? "" : "(not a member)");
                out << "\n";
            }
        };
        // The scene and the controller each keep a list of collections, and an undo has to mend
        // both. Writing them separately, in order, shows a collection left behind in one of them.
        listCollections("registered", scene.collections);
        listCollections("owned", controller.collections);
        out << "sky " << scene.skyTextured << " ground " << scene.groundTextured << " lit " << scene.groundLit << "\n";
        return out.str();
    }

    void select(std::initializer_list<WorldObject*> objects) { selectByTick(objects); }

    // Sets the state of a menu opened for the fixture's current collection with a click waiting on
    // an item; the tick then carries the click out. Point collection at another one first to aim
    // the command elsewhere.
    void clickCollectionItem(int id) {
        controller.menuCollection = collection;
        controller.collectionMenuOpen = true;
        controller.menuHitId = id;
        controller.menuClickPending = true;
        controller.tick();
    }

    void clickGeneralItem(int id) {
        controller.generalMenuOpen = true;
        controller.menuHitId = id;
        controller.menuClickPending = true;
        controller.tick();
    }

    // Ctrl + left drag of the selection from one screen point to another.
    void ctrlDrag(ScreenPoint from, ScreenPoint to) {
        // The drag is started directly, so no Ctrl key has to be reported as held.
        controller.startDrag(from.x, from.y);
        renderFrame();
        // Four equal motions, each with its own tick and frame. Multiplying before dividing makes
        // the last one land exactly on the target: from 100 to 300 the pointer passes 150, 200,
        // 250 and 300.
        for (int step = 1; step <= 4; ++step) {
            controller.pointerDragged(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
            controller.tick();
            renderFrame();
        }
        controller.mouseButton(LeftButton, ButtonUp, to.x, to.y);
        controller.tick();
    }

    std::string historyLine() const { return scene.hudLines[kHistoryLine]; }
};

// One row of the table below. The label is the text expected after "Undone: " and "Redone: ", so
// it also fixes how many documents the step says it touched.
struct ChangeCase {
    const char* name;
    std::function<void(HistoryTest&)> change;
    std::string label;
    std::function<void(HistoryTest&)> prepare = nullptr;  // the world the change meets, not part of it
};

// GoogleTest finds this by the type of its argument and prints the case's name in failures, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const ChangeCase& change, std::ostream* out) { *out << change.name; }

const ChangeCase kChanges[] = {
    {"deleting documents, a child among them",
     [](HistoryTest& t) {
         t.select({t.documents[1], t.documents[0], t.documents[4]});
         t.tapKey(127);
         t.controller.tick();
     },
     "Delete 3 documents"},
    {"deleting a collection's parent",
     [](HistoryTest& t) {
         // The children stay in the scene while their parent goes, so the undo has to restore the
         // tie between them as well as the document.
         t.select({t.documents[2]});
         t.tapKey(127);
         t.controller.tick();
     },
     "Delete 1 document"},
    {"deleting a collection's parent with one of its children",
     [](HistoryTest& t) {
         t.select({t.documents[0], t.documents[2]});
         t.tapKey(127);
         t.controller.tick();
     },
     "Delete 2 documents"},
    {"a Ctrl-drag",
     [](HistoryTest& t) {
         t.select({t.documents[1]});
         t.ctrlDrag(t.screenOf(*t.documents[1]), t.centre());
     },
     "Move 1 document"},
    {"a held ]",
     [](HistoryTest& t) {
         t.select({t.documents[1], t.documents[3]});
         // The key is held over seven ticks, yet the whole hold must be one step: the test that
         // runs this case expects nothing more to undo after a single undo.
         t.pressKey(']');
         t.ticks(7);
         t.releaseKey(']');
     },
     "Scale 2 documents"},
    {"a held [",
     [](HistoryTest& t) {
         t.select({t.documents[1]});
         t.pressKey('[');
         t.ticks(3);
         t.releaseKey('[');
     },
     "Scale 1 document"},
    {"n", [](HistoryTest& t) { t.tapKey('n'); }, "Create new Collection"},
    {"Create new Collection", [](HistoryTest& t) { t.clickGeneralItem(NewCollection); }, "Create new Collection"},
    {"Add Child", [](HistoryTest& t) { t.clickCollectionItem(AddChild); }, "Add Child"},
    {"Add 20 Children", [](HistoryTest& t) { t.clickCollectionItem(AddTwenty); }, "Add 20 Children"},
    {"Sort in Grid after Sort in Spiral", [](HistoryTest& t) { t.clickCollectionItem(SortGrid); }, "Sort in Grid",
     [](HistoryTest& t) {
         // SetUp already leaves a grid, so sorting into one again would change nothing and fail
         // the check that the change did something. The spiral is laid out by a direct call and
         // settled, so it belongs to the world before the change.
         t.collection->layoutSpiral();
         t.settle();
     }},
    {"Sort in Spiral", [](HistoryTest& t) { t.clickCollectionItem(SortSpiral); }, "Sort in Spiral"},
    {"y", [](HistoryTest& t) { t.tapKey('y'); }, "Toggle Ground Lighting"},
    {"Toggle Sky Texturing", [](HistoryTest& t) { t.clickGeneralItem(ToggleSky); }, "Toggle Sky Texturing"},
    {"Toggle Ground Texturing", [](HistoryTest& t) { t.clickGeneralItem(ToggleGround); }, "Toggle Ground Texturing"},
    {"a colour change",
     [](HistoryTest& t) { t.controller.history.recolour({t.documents[1], t.documents[3]}, 0.1f, 0.9f, 0.3f); },
     "Change Colour"},
};

}  // namespace

struct ChangeHistoryTest : HistoryTest, ::testing::WithParamInterface<ChangeCase> {};

// Runs do, undo, redo, undo on one case and compares whole worlds after each. The second undo
// shows that a redo leaves the step fit to be undone again, and the third finds the history empty,
// so each case records exactly one step.
TEST_P(ChangeHistoryTest, IsUndoneAndRedoneFieldByField) {
    const ChangeCase& change = GetParam();
    // Has to come before the first snapshot, or the prepared state would count as part of the
    // change.
    if (change.prepare) change.prepare(*this);
    const std::string before = world();
    const std::uint64_t countBefore = scene.changeCount;
    change.change(*this);
    // The state right after the command, then what a frame makes of it (glides, registrations).
    renderFrame();
    controller.tick();
    const std::string after = world();
    ASSERT_NE(after, before) << "the change changed nothing";
    EXPECT_GT(scene.changeCount, countBefore);

    // The count must rise on the undo and the redo too, even though the world returns to an
    // earlier state: it counts changes and is not wound back with them.
    std::uint64_t count = scene.changeCount;
    controller.undoLast();
    EXPECT_EQ(historyLine(), "Undone: " + change.label);
    EXPECT_GT(scene.changeCount, count);
    // The world before was at rest, so a glide that the undo failed to stop would move something
    // in this frame and show in the comparison.
    renderFrame();
    EXPECT_EQ(world(), before);
    count = scene.changeCount;
    controller.redoNext();
    EXPECT_EQ(historyLine(), "Redone: " + change.label);
    EXPECT_GT(scene.changeCount, count);
    renderFrame();
    EXPECT_EQ(world(), after);
    controller.undoLast();
    renderFrame();
    EXPECT_EQ(world(), before);
    controller.undoLast();
    EXPECT_EQ(historyLine(), "Nothing to undo");
    EXPECT_EQ(world(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfChange, ChangeHistoryTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores. "a held
                             // ]" and "a held [" both become "a_held__", so the index is added to
                             // keep them apart: "a_held___4" and "a_held___5". The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

TEST_F(HistoryTest, UndoneDeletionBringsTheSameObjectsBackWithTheirTextureShare) {
    WorldObject* child = documents[0];
    GLuint texture = child->texture;
    select({child, documents[1]});
    tapKey(127);
    controller.tick();
    EXPECT_FALSE(collection->contains(child));
    controller.undoLast();
    ASSERT_TRUE(collection->contains(child));
    EXPECT_EQ(collection->children[1], child) << "back at its place among the parent's children";
    EXPECT_EQ(child->texture, texture);
    EXPECT_TRUE(child->ownsTexture);
    // The deletion emptied the selection and the undo does not refill it, so the returned child
    // must show its base colour and not the red of a selected object.
    EXPECT_TRUE(controller.selected.empty());
    EXPECT_TRUE(tintIs(*child, child->baseColor[0], child->baseColor[1], child->baseColor[2]));
}

TEST_F(HistoryTest, NewChangeClearsWhatCouldBeRedoneAndNothingToRedoIsSaid) {
    tapKey('y');
    controller.undoLast();
    // Commands that change nothing are no new change.
    controller.selected.clear();
    tapKey(127);
    controller.tick();
    controller.history.recolour({}, 1, 1, 1);
    // Neither a deletion with nothing selected nor a recolouring of no objects may record a step,
    // since a recorded step would drop the redo that is waiting here.
    ASSERT_TRUE(controller.history.canRedo());
    controller.redoNext();
    EXPECT_EQ(historyLine(), "Redone: Toggle Ground Lighting");
    controller.undoLast();
    tapKey('y');  // a new change
    controller.redoNext();
    EXPECT_EQ(historyLine(), "Nothing to redo");
    // The lighting goes on, off by undo, on by redo, off by undo and on by the new change; the
    // refused redo must leave it on.
    EXPECT_TRUE(scene.groundLit);
}

TEST_F(HistoryTest, ViewAndSelectionAreNoChanges) {
    scene.storeBookmark(3);
    select({documents[1]});
    // Stands for a held movement key. It is set back to 0 after three ticks so that the camera
    // does not keep moving through the rest of the test.
    controller.moveForward = 1;
    ticks(3);
    controller.moveForward = 0;
    tapKey(' ');  // a flight
    controller.undoLast();
    EXPECT_EQ(historyLine(), "Nothing to undo");
    EXPECT_TRUE(scene.bookmarks[3].valid);
}

// Undoing a collection command while its menu is open for the collection it
// takes away closes the menu; undone children leave the selection.
TEST_F(HistoryTest, UndoKeepsNoPointerToWhatLeftTheWorld) {
    tapKey('n');
    Collection* made = controller.collections.back();
    controller.menuCollection = made;
    controller.collectionMenuOpen = true;
    // The new collection's parent is selected so that the undo has a pointer to drop from the
    // selection as well as from the menu.
    select({made->parent});
    controller.undoLast();
    EXPECT_EQ(controller.menuCollection, nullptr);
    EXPECT_FALSE(controller.collectionMenuOpen);
    EXPECT_TRUE(controller.selected.empty());
    // Reading made after the undo relies on the history: the undone step still holds the
    // collection and its parent for a redo.
    EXPECT_EQ(std::count(scene.objects.begin(), scene.objects.end(), made->parent), 0);
    renderFrame();
}

TEST_F(HistoryTest, LongRandomSequenceUndoneToTheStartIsTheStart) {
    // The fixed seed makes a failure repeatable. Taking the remainder of the raw numbers, not a
    // standard distribution, keeps the sequence the same with every standard library.
    std::mt19937 random(20270102);
    // The count must not be 0, as the remainder would be undefined; the callers below check that a
    // list has entries before they pick from it.
    auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    const std::string start = world();
    int changes = 0;
    for (int action = 0; action < 300; ++action) {
        std::vector<WorldObject*> pool(scene.objects.begin(), scene.objects.end());
        // About two actions in three choose a new selection, and the rest act on what the last
        // ones left selected. Both picks may hit the same object.
        if (!pool.empty() && pick(3) != 0) {
            WorldObject* first = pool[pick(pool.size())];
            WorldObject* second = pool[pick(pool.size())];
            select({first, second});
        }
        switch (pick(9)) {
            case 0: tapKey(127); break;
            case 1:
                pressKey(pick(2) ? ']' : '[');
                ticks(1 + static_cast<int>(pick(4)));
                // Both keys are released because the choice between them was not kept.
                releaseKey(']');
                releaseKey('[');
                break;
            case 2: tapKey('n'); break;
            case 3: tapKey('y'); break;
            case 4: clickGeneralItem(pick(2) ? ToggleSky : ToggleGround); break;
            // Two of the nine numbers lead here, so collection commands come up twice as often as
            // the others. The picked collection replaces the fixture's, which clickCollectionItem
            // reads.
            case 5:
            case 6:
                if (!controller.collections.empty()) {
                    collection = controller.collections[pick(controller.collections.size())];
                    const int items[] = {AddChild, AddTwenty, SortGrid, SortSpiral};
                    clickCollectionItem(items[pick(4)]);
                }
                break;
            case 7:
                if (!controller.selected.empty()) ctrlDrag(screenOf(*controller.selected.front()), centre());
                break;
            case 8:
                // Undos and redos in the middle of the sequence mean that later changes also meet
                // a history that still has steps to redo.
                if (pick(2)) controller.undoLast();
                else controller.redoNext();
                break;
        }
        controller.tick();
        renderFrame();
        ++changes;
    }
    // Ends running glides before the snapshot, so that it can be compared with the redone world,
    // which is settled too.
    settle();
    const std::string end = world();
    ASSERT_GT(scene.objects.size(), 5u);
    int undone = 0;
    for (; controller.history.canUndo(); ++undone) {
        controller.undoLast();
        renderFrame();
    }
    settle();
    EXPECT_EQ(world(), start);
    // Guards against a sequence in which most actions did nothing, which would make the comparison
    // with the start prove little.
    EXPECT_GT(undone, 50);
    while (controller.history.canRedo()) controller.redoNext();
    settle();
    EXPECT_EQ(world(), end) << "redone to the end";
}

TEST_F(HistoryTest, UndoneDeletionLeavesTheKeptRemovedList) {
    documents[1]->sourcePath = "/photos/a.jpg";
    documents[3]->sourcePath = "/photos/b.jpg";
    // Counted after the paths are set and before the deletion, since the removed list comes from
    // comparing these files with what the scene still holds.
    FileCounts begunWith = filesBegunWith(scene, {});
    select({documents[1], documents[3]});
    tapKey(127);
    controller.tick();
    // Goes through the JSON text and back, so the check covers what would be written and read
    // again, not just the captured structure.
    ParsedArrangement kept = parseArrangement(arrangementToJson(captureArrangement(scene, camera, begunWith)));
    ASSERT_TRUE(kept.ok) << kept.problem;
    EXPECT_EQ(kept.arrangement.removed, (FileCounts{{"/photos/a.jpg", 1}, {"/photos/b.jpg", 1}}));
    controller.undoLast();
    kept = parseArrangement(arrangementToJson(captureArrangement(scene, camera, begunWith)));
    ASSERT_TRUE(kept.ok) << kept.problem;
    EXPECT_TRUE(kept.arrangement.removed.empty());
    EXPECT_EQ(kept.arrangement.documents.size(), scene.objects.size());
}

TEST_F(HistoryTest, FiveHundredStepsAreKeptWithinTheirMeasuredMemory) {
    select({documents[1]});
    // Each press, tick and release makes a step of its own, because the release ends the hold.
    // That gives 600 steps, more than the 500 that must be kept.
    for (int step = 0; step < 600; ++step) {
        pressKey(']');
        controller.tick();
        releaseKey(']');
    }
    controller.selected.clear();
    std::size_t kept = controller.history.steps.size();
    EXPECT_GE(kept, 500u);
    // The limit grows with the number kept: 600 steps may hold at most 307200 bytes.
    EXPECT_LE(controller.history.heldBytes, kept * 512) << "a scaling step records one object";
    for (std::size_t step = 0; step < 500; ++step) controller.undoLast();
    EXPECT_EQ(historyLine(), "Undone: Scale 1 document");
}

TEST_F(HistoryTest, StepsBeyondTheBoundGoOldestFirstAndFreeWhatTheyHeld) {
    const GLuint texture = documents[1]->texture;
    // Looks the texture up anew on each call, so it must stay registered throughout the test.
    auto users = [&] { return theTextureRegistry().find(texture)->users; };
    const unsigned before = users();
    controller.history.maxSteps = 3;
    select({documents[1]});
    tapKey(127);
    controller.tick();
    EXPECT_EQ(users(), before) << "the deletion's step holds the document and its share";
    // The deletion is the first step, so the third toggle makes four and pushes it out over the
    // bound of three. Only then is the deleted document freed and its share of the texture given
    // up.
    for (int i = 0; i < 3; ++i) tapKey('y');
    EXPECT_EQ(controller.history.steps.size(), 3u);
    EXPECT_EQ(users(), before - 1) << "the deleted document went with its step";
    for (int i = 0; i < 3; ++i) {
        controller.undoLast();
        EXPECT_EQ(historyLine(), "Undone: Toggle Ground Lighting");
    }
    controller.undoLast();
    EXPECT_EQ(historyLine(), "Nothing to undo");

    // A byte bound likewise, never the newest step.
    controller.history.clear();
    controller.history.maxSteps = 1000;
    // Any step is larger than one byte, so the second toggle drives out the first but must itself
    // stay. The bound on steps is raised to 1000 so that it plays no part.
    controller.history.maxHeldBytes = 1;
    tapKey('y');
    tapKey('y');
    EXPECT_EQ(controller.history.steps.size(), 1u);
    controller.undoLast();
    EXPECT_EQ(historyLine(), "Undone: Toggle Ground Lighting");
}

// Another change in the middle of a drag ends the drag's step there; the rest
// of the drag is a step of its own, so undoing all three brings the page back.
TEST_F(HistoryTest, ADragInterruptedByAnotherChangeIsRecordedWhole) {
    WorldObject* page = documents[1];
    const float startX = page->x, startZ = page->z;
    select({page});
    ScreenPoint from = screenOf(*page), to{from.x - 150, from.y + 40};  // below the horizon: a ground point
    controller.startDrag(from.x, from.y);
    renderFrame();
    controller.pointerDragged((from.x + to.x) / 2, (from.y + to.y) / 2);
    controller.tick();
    renderFrame();
    // Comes while the button is still down and the page is halfway: the first move is closed here,
    // and the motion after it opens a second one.
    tapKey('y');
    controller.pointerDragged(to.x, to.y);
    controller.tick();
    renderFrame();
    controller.mouseButton(LeftButton, ButtonUp, to.x, to.y);
    controller.tick();
    // Without a real movement, finding the page back at its start would show nothing.
    ASSERT_GT(std::hypot(page->x - startX, page->z - startZ), 1) << "the drag moved the page";
    // Newest first: the second half of the drag, the toggle, then the first half.
    const char* expected[] = {"Undone: Move 1 document", "Undone: Toggle Ground Lighting", "Undone: Move 1 document",
                              "Nothing to undo"};
    for (const char* line : expected) {
        controller.undoLast();
        EXPECT_EQ(historyLine(), line);
    }
    // Compared exactly, without a tolerance, so the undo has to put the stored position back;
    // subtracting the movement could leave a rounding error.
    EXPECT_EQ(page->x, startX);
    EXPECT_EQ(page->z, startZ);
    EXPECT_FALSE(scene.groundLit);
}
