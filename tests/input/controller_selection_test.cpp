// Clicks and rubber bands becoming selections, dragging, scaling and deleting.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "controller_fixture.h"
#include "scene/world_object.h"

namespace {

using ControllerSelectionTest = ControllerTest;
using Objects = std::vector<WorldObject*>;

// Looks the overlay up by its exact name, so a test can tell whether the "select" band is showing
// without knowing its coordinates.
bool hasRect(const Scene& scene, const std::string& name) {
    return std::any_of(scene.rects.begin(), scene.rects.end(), [&](const OverlayRect& r) { return r.name == name; });
}

// Writes baseColor alone and leaves the tint as it is. The tint matches these values only once the
// controller has copied them back on deselection, which is why the tests pick colours other than
// the selection's 1, 0, 0.
void setBase(WorldObject& object, float red, float green, float blue) {
    object.baseColor[0] = red;
    object.baseColor[1] = green;
    object.baseColor[2] = blue;
}

}  // namespace

// Both outcomes go through the same press, drag and release, and only the straight-line distance
// between press and release decides at the end.
TEST_F(ControllerSelectionTest, NinePixelsOfTravelAreAClickAtTheReleaseTenARectangleFromThePress) {
    struct TravelCase {
        const char* what;
        int dx, dy;
        bool rectangle;
    };
    // The diagonals show that the distance is Euclidean: (-6, 7) travels sqrt(85), about 9.2, and
    // stays a click, while (6, -8) travels exactly 10 and is a rectangle although neither axis
    // reaches 10. Negative offsets make sure the sign of the travel doesn't matter.
    const TravelCase cases[] = {
        {"9 to the right", 9, 0, false},      {"10 to the right", 10, 0, true},
        {"9 up", 0, -9, false},               {"10 down", 0, 10, true},
        {"9.2 on a diagonal", -6, 7, false},  {"10 on a diagonal", 6, -8, true},
    };
    const ScreenPoint press{500, 400};
    for (const TravelCase& c : cases) {
        const ScreenPoint release{press.x + c.dx, press.y + c.dy};
        scene.pickRequested = false;
        // Starts as the opposite of the expected value, so the check passes only if the release
        // really writes the flag.
        scene.rectanglePick = !c.rectangle;
        scene.pickSize = 7;
        // No release point in the table comes near -1, so a -1 found afterwards means that the
        // click left the end corner unwritten.
        scene.pickEndX = scene.pickEndY = -1;
        // One controller serves every case, and the case before leaves this true.
        controller.selectionPending = false;

        controller.mouseButton(LeftButton, ButtonDown, press.x, press.y);
        EXPECT_TRUE(controller.rubberBandActive) << c.what;
        controller.pointerDragged(release.x, release.y);
        EXPECT_TRUE(hasRect(scene, "select")) << c.what << ": the band follows the pointer";
        controller.mouseButton(LeftButton, ButtonUp, release.x, release.y);

        EXPECT_TRUE(scene.pickRequested) << c.what;
        EXPECT_TRUE(controller.selectionPending) << c.what;
        EXPECT_FALSE(controller.rubberBandActive) << c.what;
        EXPECT_FALSE(hasRect(scene, "select")) << c.what;
        EXPECT_EQ(scene.rectanglePick, c.rectangle) << c.what;
        if (c.rectangle) {
            EXPECT_EQ(scene.pickX, press.x) << c.what;
            EXPECT_EQ(scene.pickY, press.y) << c.what;
            EXPECT_EQ(scene.pickEndX, release.x) << c.what;
            EXPECT_EQ(scene.pickEndY, release.y) << c.what;
            EXPECT_EQ(scene.pickSize, 7) << c.what << ": a rectangle leaves the size alone";
        } else {
            // A click picks where the button came up: for 9 to the right that is (509, 400), not
            // the press at (500, 400).
            EXPECT_EQ(scene.pickX, release.x) << c.what;
            EXPECT_EQ(scene.pickY, release.y) << c.what;
            EXPECT_EQ(scene.pickSize, 1) << c.what;
            EXPECT_EQ(scene.pickEndX, -1) << c.what;
        }
    }
}

// A selection takes two steps. The release files a pick request and the next tick drops the old
// selection, but the new one has to wait until a frame has answered the request.
TEST_F(ControllerSelectionTest, TickBeforeTheFrameClearsTheOldSelectionAndAppliesTheNewOneLater) {
    WorldObject* old = addDocument(30, 10, -8);
    WorldObject* next = addDocument(30, 10, 8);
    setBase(*old, 0.2f, 0.4f, 0.6f);
    selectByTick({old});
    ASSERT_EQ(controller.selected, Objects{old});
    EXPECT_TRUE(tintIs(*old, 1, 0, 0));

    ScreenPoint at = screenOf(*next);
    leftClick(at, at);
    // The second tick matters: with no frame drawn yet, empty results mean "not answered", and
    // must not be taken for a click on nothing that ends the wait.
    for (int tick = 0; tick < 2; ++tick) {
        controller.tick();
        EXPECT_TRUE(controller.selected.empty()) << "tick " << tick;
        EXPECT_TRUE(tintIs(*old, 0.2f, 0.4f, 0.6f)) << "tick " << tick;
        EXPECT_TRUE(controller.selectionPending) << "tick " << tick;
        EXPECT_TRUE(scene.pickRequested) << "tick " << tick;
    }

    renderFrame();
    EXPECT_FALSE(scene.pickRequested);
    controller.tick();
    EXPECT_EQ(controller.selected, Objects{next});
    EXPECT_TRUE(tintIs(*next, 1, 0, 0));
    EXPECT_FALSE(controller.selectionPending);
    EXPECT_TRUE(scene.pickResults.empty());
}

TEST_F(ControllerSelectionTest, RepeatedResultsAreSelectedOnceAndTheOldSelectionGetsItsBaseColourBack) {
    WorldObject* old = addDocument(30, 10, -8);
    WorldObject* twice = addDocument(30, 10, 0);
    WorldObject* once = addDocument(30, 10, 8);
    setBase(*old, 0.2f, 0.4f, 0.6f);
    selectByTick({old});

    // The repeated object keeps the place of its first appearance. A second entry would make
    // whatever walks the selection, such as scaling, act on it twice.
    selectByTick({twice, once, twice});
    EXPECT_EQ(controller.selected, (Objects{twice, once}));
    EXPECT_TRUE(tintIs(*twice, 1, 0, 0));
    EXPECT_TRUE(tintIs(*once, 1, 0, 0));
    EXPECT_TRUE(tintIs(*old, 0.2f, 0.4f, 0.6f));
    EXPECT_TRUE(scene.pickResults.empty()) << "every result is consumed";
    EXPECT_FALSE(controller.selectionPending);
}

TEST_F(ControllerSelectionTest, ClickOnEmptyGroundEmptiesTheSelection) {
    WorldObject* left = addDocument(30, 10, -8);
    WorldObject* right = addDocument(30, 10, 8);
    setBase(*left, 0.2f, 0.4f, 0.6f);
    setBase(*right, 0.9f, 0.8f, 0.1f);
    selectByTick({left, right});
    ASSERT_EQ(controller.selected.size(), 2u);

    // Halfway between the two documents and far below their height of 10, so the pick finds
    // neither. Once the frame is drawn, an empty result is an answer and ends the pending state.
    ScreenPoint ground = screenOf(30, 0.5f, 0);
    leftClick(ground, ground);
    renderFrame();
    controller.tick();
    EXPECT_TRUE(controller.selected.empty());
    EXPECT_TRUE(tintIs(*left, 0.2f, 0.4f, 0.6f));
    EXPECT_TRUE(tintIs(*right, 0.9f, 0.8f, 0.1f));
    EXPECT_FALSE(controller.selectionPending);
}

TEST_F(ControllerSelectionTest, DeleteRemovesAllThreeSelectedObjectsFromTheWorld) {
    WorldObject* a = addDocument(30, 10, -6);
    WorldObject* b = addDocument(30, 10, 0);
    WorldObject* c = addDocument(30, 10, 6);
    WorldObject* above = addDocument(30, 18, 0);  // outside the band
    ScreenPoint first = screenOf(*a);
    ScreenPoint last = screenOf(*c);
    // The margins of 40 and 20 pixels put the centres of the outer two well inside the band, and
    // the travel is far beyond the 10 pixels that make it a rectangle.
    leftClick({first.x - 40, first.y - 20}, {last.x + 40, last.y + 20});
    renderFrame();
    controller.tick();
    ASSERT_EQ(controller.selected, (Objects{a, b, c}));

    // The key only raises a flag; the objects leave the world in the tick that follows.
    pressKey(kBindingDelete);
    EXPECT_TRUE(controller.deleteRequested);
    controller.tick();
    EXPECT_EQ(scene.objects, std::deque<WorldObject*>{above});
    EXPECT_TRUE(controller.selected.empty());
    EXPECT_FALSE(controller.deleteRequested);
    // Nothing is checked after this: the frame just has to be drawn with the three objects gone.
    renderFrame();
}

TEST_F(ControllerSelectionTest, BracketsShrinkToAFloorOfATenthAndGrowWithoutBound) {
    struct ScaleCase {
        const char* what;
        float start;
        const char* keys;
        int ticks;
        float expected;
    };
    // A step is 0.5. Ten ticks take 3 to 8 because the press adds the first step, the first tick
    // adds none and the other nine add 4.5. With both keys, 0.3 drops to the floor of 0.1 and then
    // grows to 0.6; growing first would end at 0.3.
    const ScaleCase cases[] = {
        {"one shrink reaches the floor", 0.4f, "[", 1, 0.1f},
        {"and stays there", 0.4f, "[", 3, 0.1f},
        {"ten grows", 3, "]", 10, 8},
        {"the press grows before any tick", 3, "]", 0, 3.5f},
        {"and its tick adds nothing more", 3, "]", 1, 3.5f},
        {"both held shrink first, then grow", 0.3f, "[]", 1, 0.6f},
    };
    for (const ScaleCase& c : cases) {
        // Each case gets a fresh document, and selecting it replaces the previous one, so earlier
        // cases' objects are no longer scaled.
        WorldObject* object = addDocument(30, 10, 0);
        object->scale = c.start;
        selectByTick({object});
        for (const char* key = c.keys; *key; ++key) pressKey(static_cast<unsigned char>(*key));
        ticks(c.ticks);
        EXPECT_FLOAT_EQ(object->scale, c.expected) << c.what;
        for (const char* key = c.keys; *key; ++key) releaseKey(static_cast<unsigned char>(*key));
        EXPECT_FALSE(controller.shrinkHeld || controller.growHeld) << c.what;
        controller.tick();
        EXPECT_FLOAT_EQ(object->scale, c.expected) << c.what << ": released keys scale no more";
    }
}

TEST_F(ControllerSelectionTest, GlidingObjectIsNotDraggedButStillScaledAndTinted) {
    WorldObject* gliding = addDocument(30, 10, -6);
    WorldObject* resting = addDocument(30, 10, 6);
    gliding->animating = true;
    gliding->targetX = 30;
    gliding->targetZ = -12;
    selectByTick({gliding, resting});

    // As a Ctrl press at (600, 500) leaves things.
    for (WorldObject* object : controller.selected) {
        // A tint unlike the selection's red, so that its return when the button is released can be
        // seen.
        object->tintColor[0] = object->tintColor[1] = 0.7f;
        object->tintColor[2] = 0.5f;
    }
    controller.dragPointerX = 600;
    controller.dragPointerY = 500;
    controller.dragActive = true;
    pressKey(']');
    controller.tick();

    EXPECT_TRUE(resting->dragPending);
    EXPECT_TRUE(resting->dragRelative);
    EXPECT_EQ(resting->dragX, 600);
    // The drag position counts y from the bottom of the window while the pointer counts from the
    // top: in a window 800 high, 500 becomes 300.
    EXPECT_EQ(resting->dragY, windowHeight() - 500);
    // The tick passes over an animating object when it hands out the drag, so all four drag fields
    // keep their initial values. Scaling makes no such exception.
    EXPECT_FALSE(gliding->dragPending);
    EXPECT_FALSE(gliding->dragRelative);
    EXPECT_EQ(gliding->dragX, 0);
    EXPECT_EQ(gliding->dragY, 0);
    EXPECT_FLOAT_EQ(gliding->scale, 3.5f);
    EXPECT_FLOAT_EQ(resting->scale, 3.5f);

    // Any button's release ends the drag; the middle one files no pick.
    controller.mouseButton(MiddleButton, ButtonUp, 600, 500);
    EXPECT_FALSE(controller.dragActive);
    // The tint goes back to the selection's red and not to the base colour, since ending a drag
    // doesn't deselect.
    EXPECT_TRUE(tintIs(*gliding, 1, 0, 0));
    EXPECT_TRUE(tintIs(*resting, 1, 0, 0));
    EXPECT_FALSE(scene.pickRequested);
}
