// Arrow keys, mouse look and the keyboard bindings that act on the camera,
// the flight, the ground and the collections.
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "controller_fixture.h"
#include "scene/collection.h"
#include "scene/world_object.h"

namespace {

using ControllerNavigationTest = ControllerTest;

// One key going down or up; a case plays its events in order before the first tick.
struct ArrowEvent {
    bool press;
    int key;
};

}  // namespace

// The first step on the press itself, then one per tick from the second tick on.
TEST_F(ControllerNavigationTest, ArrowsMoveOneAndAHalfPerTickAlongEachHeldAxis) {
    // With the camera at yaw 0, forward is +x and right is +z, so up and down show in dx, left and
    // right in dz. The press moves 1.5 and the first tick adds nothing, so n ticks of holding make
    // n steps: 62 ticks give 62 * 1.5 = 93, and 0 ticks already 1.5.
    struct ArrowCase {
        const char* what;
        std::vector<ArrowEvent> events;
        int ticks;
        float dx, dz;
    };
    const ArrowCase cases[] = {
        {"left held, right pressed and released", {{true, ArrowLeft}, {true, ArrowRight}, {false, ArrowRight}}, 1, 0,
         0},
        {"up pressed, before any tick", {{true, ArrowUp}}, 0, 1.5f, 0},
        {"up for one tick: the press took its step", {{true, ArrowUp}}, 1, 1.5f, 0},
        {"up for two ticks", {{true, ArrowUp}}, 2, 3, 0},
        {"up for 62 ticks", {{true, ArrowUp}}, 62, 93, 0},
        {"up and right together", {{true, ArrowUp}, {true, ArrowRight}}, 1, 1.5f, 1.5f},
        {"down and left together", {{true, ArrowDown}, {true, ArrowLeft}}, 2, -3, -3},
        {"up tapped between ticks: the press's step", {{true, ArrowUp}, {false, ArrowUp}}, 3, 1.5f, 0},
        {"left pressed, before any tick", {{true, ArrowLeft}}, 0, 0, -1.5f},
    };
    for (const ArrowCase& c : cases) {
        camera.x = camera.z = 0;
        // Several cases end with a key still held, and the controller is shared by them all;
        // without this the next case would go on moving.
        controller.moveForward = controller.moveSideways = 0;
        for (const ArrowEvent& e : c.events) {
            if (e.press)
                controller.specialPressed(e.key);
            else
                controller.specialReleased(e.key);
        }
        ticks(c.ticks);
        // A tolerance, since a long case adds up dozens of float steps.
        EXPECT_NEAR(camera.x, c.dx, 1e-3) << c.what;
        EXPECT_NEAR(camera.z, c.dz, 1e-3) << c.what;
        EXPECT_FLOAT_EQ(camera.y, 10) << c.what;
    }
}

// At 0.2 degrees a pixel, 50 to the right add 10 to the yaw and 25 down take 5 off the pitch. From
// 85, 30 up would reach 91: the step is refused whole and the pitch stays at 85, not moved up to
// the limit.
TEST_F(ControllerNavigationTest, MouseLookTurnsAFifthOfADegreePerPixelAndRefusesPitchPastTheLimit) {
    struct LookCase {
        const char* what;
        float startPitch;
        int deltaX, deltaY;
        float yaw, pitch;
    };
    const LookCase cases[] = {
        {"50 right and 25 down", 0, 50, 25, 10, -5},
        {"30 up from 85 would pass the limit", 85, 0, -30, 0, 85},
    };
    for (const LookCase& c : cases) {
        camera.yaw = 0;
        camera.pitch = c.startPitch;
        camera.turnSpeed = 0.2f;
        controller.mouseButton(RightButton, ButtonDown, 100, 200);
        ASSERT_TRUE(controller.mouseLookActive) << c.what;
        controller.lookDeltaX = c.deltaX;
        controller.lookDeltaY = c.deltaY;
        // A position far from the centre, so that the checks below can tell that the tick put the
        // pointer back there.
        controller.pointerX = controller.pointerY = 3;
        controller.tick();
        EXPECT_FLOAT_EQ(camera.yaw, c.yaw) << c.what;
        EXPECT_FLOAT_EQ(camera.pitch, c.pitch) << c.what;
        // The tick uses the motion up; left standing, it would turn the camera again on the next
        // one.
        EXPECT_EQ(controller.lookDeltaX, 0) << c.what;
        EXPECT_EQ(controller.lookDeltaY, 0) << c.what;
        EXPECT_EQ(controller.pointerX, windowWidth() / 2) << c.what;
        EXPECT_EQ(controller.pointerY, windowHeight() / 2) << c.what;
        // After the look's tick the turn speed stands at 0.05, a quarter of the 0.2 the turn was
        // made with.
        EXPECT_FLOAT_EQ(camera.turnSpeed, 0.05f) << c.what;
    }
}

TEST_F(ControllerNavigationTest, MotionWithinOneTickAccumulatesAgainstTheCentre) {
    int cx = windowWidth() / 2;
    int cy = windowHeight() / 2;
    camera.yaw = 0;
    controller.mouseButton(RightButton, ButtonDown, 100, 200);
    // The pointer returns to the centre only in a tick, so both events are measured from there and
    // add up: 10 + 20 = 30 pixels, which the tick turns into 30 * 0.2 = 6 degrees.
    controller.pointerDragged(cx + 10, cy);
    controller.pointerDragged(cx + 20, cy);
    EXPECT_EQ(controller.lookDeltaX, 30);
    EXPECT_EQ(controller.lookDeltaY, 0);
    controller.tick();
    EXPECT_FLOAT_EQ(camera.yaw, 6);

    // Letting go ends the look and clears its motion, so nothing is left to turn the camera later.
    controller.mouseButton(RightButton, ButtonUp, 100, 200);
    EXPECT_FALSE(controller.mouseLookActive);
    EXPECT_EQ(controller.lookDeltaX, 0);
}

TEST_F(ControllerNavigationTest, SpaceFliesToTheOneSelectedObjectOtherwiseOnlyStopsTheFlight) {
    WorldObject* a = addDocument(5, 7, 9);
    WorldObject* b = addDocument(30, 10, 0);
    a->scale = 2;

    selectByTick({a});
    tapKey(' ');
    // Level, 4 times the scale in front of it on its -z side, looking along +z.
    EXPECT_TRUE(scene.flightActive);
    // The object stands at (5, 7, 9) with scale 2, so the flight ends 4 * 2 = 8 short of it in z,
    // at 9 - 8 = 1; yaw 90 looks along +z, back at the object.
    EXPECT_FLOAT_EQ(scene.flightTargetX, 5);
    EXPECT_FLOAT_EQ(scene.flightTargetY, 7);
    EXPECT_FLOAT_EQ(scene.flightTargetZ, 1);
    EXPECT_FLOAT_EQ(scene.flightTargetYaw, 90);
    EXPECT_FLOAT_EQ(scene.flightTargetPitch, 0);
    EXPECT_FLOAT_EQ(scene.flightSpeed, 0.8f);

    // No object and two objects: neither gives a single goal to fly to.
    const std::vector<std::vector<WorldObject*>> selections = {{}, {a, b}};
    for (const auto& selection : selections) {
        controller.selected = selection;
        scene.flightActive = true;
        // A marker value: finding it again shows that the key stopped the flight without choosing
        // a new target.
        scene.flightTargetX = 123;
        tapKey(' ');
        EXPECT_FALSE(scene.flightActive) << selection.size() << " selected";
        EXPECT_EQ(scene.flightTargetX, 123) << selection.size() << " selected";
    }
}

TEST_F(ControllerNavigationTest, YAndMToggleOtherKeysOnlyStopTheFlight) {
    struct ToggleCase {
        unsigned char key;
        // Reads the live setting at each call, so one case can compare it before and after a tap.
        std::function<bool()> value;
    };
    const ToggleCase toggles[] = {
        {'y', [this] { return scene.groundLit; }},
        {'m', [this] { return controller.pointerSteering; }},
    };
    for (const ToggleCase& t : toggles) {
        bool before = t.value();
        scene.flightActive = true;
        tapKey(t.key);
        EXPECT_NE(t.value(), before) << t.key;
        EXPECT_FALSE(scene.flightActive) << t.key;
        // The second tap undoes the first, which also leaves both settings as the loop over the
        // other keys expects them.
        tapKey(t.key);
        EXPECT_EQ(t.value(), before) << t.key;
    }

    // The keyboard hands letters over in lower case whatever Shift and CapsLock say; a key with
    // no binding that types a character (ü on a German keyboard) stops the flight too.
    for (int key : {int{'q'}, int{';'}, kNoBinding}) {
        scene.flightActive = true;
        KeyEvent press = keyEvent(key, true);
        // Set on the event by hand, because keyEvent fills in no text.
        press.text = "\xc3\xbc";
        controller.keyPressed(press);
        releaseKey(key);
        EXPECT_FALSE(scene.flightActive) << key;
        EXPECT_FALSE(scene.groundLit) << key;
        EXPECT_FALSE(controller.pointerSteering) << key;
        // Stopping the flight must be all that happens: no document and no collection may come of
        // these keys.
        EXPECT_TRUE(scene.objects.empty()) << key;
        EXPECT_TRUE(controller.collections.empty()) << key;
    }
}

TEST_F(ControllerNavigationTest, NPutsTheNewParentAtOnceOverTheViewCentresPointOrStraightAhead) {
    InRunFolder folder;
    // The first case drops 50 - 3 = 47 at 30 degrees, which takes 47 / tan 30 = 81.406 along x;
    // the second drops 17 at 45 degrees, so z is 5 + 17 = 22. Both stand at y 3 + 20 = 23. Up 30
    // goes 40 * sin 30 = 20 higher and 40 * cos 30 = 34.64 along z. At half a degree down, 17 /
    // sin 0.5 is 1948, past the 1000, so that parent too stands 40 ahead.
    struct PlacementCase {
        const char* what;
        float x, y, z, yaw, pitch;  // the camera
        float px, py, pz;           // where the parent stands
    };
    // Looking down, the centre's ray meets the creation plane y = 3 and the parent is lifted 20
    // above that point; level, upward, or meeting it farther than 1000 away, the parent stands 40
    // ahead on the ray.
    const PlacementCase cases[] = {
        {"down 30 from 50 high", 0, 50, 0, 0, -30, 81.40638f, 23, 0},
        {"down 45 along +z", 10, 20, 5, 90, -45, 10, 23, 22},
        {"level", 0, 10, 0, 0, 0, 40, 10, 0},
        {"up 30 along +z", 0, 10, 0, 90, 30, 0, 30, 34.641016f},
        {"down half a degree, meeting 1948 away", 0, 20, 0, 0, -0.5f, 39.998477f, 19.650938f, 0},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        camera.x = c.x;
        camera.y = c.y;
        camera.z = c.z;
        camera.yaw = c.yaw;
        camera.pitch = c.pitch;
        // The cases share one controller and their collections pile up, so each case checks for
        // one more than before.
        size_t before = controller.collections.size();
        tapKey('n');

        ASSERT_EQ(controller.collections.size(), before + 1);
        Collection* collection = controller.collections.back();
        WorldObject* document = collection->parent;
        EXPECT_EQ(scene.objects.back(), document);
        EXPECT_EQ(document->kind, ObjectKind::Document);
        EXPECT_TRUE(document->ownsTexture);
        EXPECT_TRUE(glIsTexture(document->texture));
        EXPECT_FLOAT_EQ(document->scale, 3.3f) << "enlarged as a collection's parent";
        EXPECT_TRUE(collection->children.empty());
        EXPECT_EQ(scene.collections.back(), collection);
        EXPECT_FALSE(document->dragPending) << "placed at once, not by a later drawing";

        // Drawn, it stays where it was put.
        for (int frame = 0; frame < 2; ++frame) {
            // A placement left for a drawing to finish would move the parent in one of these two
            // frames.
            renderFrame();
            EXPECT_NEAR(document->x, c.px, 1e-3);
            EXPECT_NEAR(document->y, c.py, 1e-3);
            EXPECT_NEAR(document->z, c.pz, 1e-3);
        }
        // Whichever way it was placed, what the centre of the view shows is the parent or the
        // point it stands over.
        ScreenPoint atCentre = c.py == 23 ? screenOf(document->x, 3, document->z) : screenOf(*document);
        // A y of 23 marks the parents lifted 20 off the plane; for them it is the point below, at
        // y 3, that must show in the middle. Two pixels of play allow for rounding.
        EXPECT_NEAR(atCentre.x, windowWidth() / 2, 2);
        EXPECT_NEAR(atCentre.y, windowHeight() / 2, 2);
    }

    // The first one, seen from above, opens its collection menu to a right click.
    camera.x = 0;
    // Back to the camera of the first case, whose ray meets the plane under the first parent.
    camera.y = 50;
    camera.z = 0;
    camera.yaw = 0;
    camera.pitch = -30;
    Collection* first = controller.collections.front();
    // Selects the parents of the other four collections, so that deleting them takes their
    // collections along and leaves the first as the only one to click on.
    for (Collection* other : controller.collections)
        if (other != first) controller.selected.push_back(other->parent);
    controller.deleteSelection();
    ASSERT_EQ(controller.collections.size(), 1u);
    rightClick(screenOf(*first->parent));
    renderFrame();
    controller.tick();
    EXPECT_TRUE(controller.collectionMenuOpen);
    EXPECT_EQ(controller.menuCollection, first);
}

// What counts is the length of the path, not the distance from its start: {6, 8} is sqrt(36 + 64)
// = 10 long and already a look; 5, 5 and 5 make 15 though the hand ends only 5 away; 20 out and 20
// back make 40 though it ends where it began. A path of 9 still opens the menu.
TEST_F(ControllerNavigationTest, ARightPressWhoseLookTravelsTheClickThresholdOpensNoMenu) {
    struct LookCase {
        const char* what;
        std::vector<ScreenPoint> moves;  // pointer positions, relative to the window centre
        bool menu;
    };
    const LookCase cases[] = {
        {"still", {}, true},
        {"9 to the right", {{9, 0}}, true},
        {"10 to the right", {{10, 0}}, false},
        {"10 on a diagonal", {{6, 8}}, false},
        {"5, 5 and 5 within three ticks", {{5, 0}, {0, 5}, {-5, 0}}, false},
        {"20 right, then back", {{20, 0}, {-20, 0}}, false},
    };
    const int cx = windowWidth() / 2, cy = windowHeight() / 2;
    for (const LookCase& c : cases) {
        // No frame serves the pick here, so a request from the case before would still stand and
        // hide a missing or a wrong one.
        scene.pickRequested = false;
        controller.menuRequested = false;
        controller.mouseButton(RightButton, ButtonDown, 300, 200);
        for (ScreenPoint move : c.moves) {
            // Each move starts from the centre because the tick after it puts the pointer back
            // there.
            controller.pointerDragged(cx + move.x, cy + move.y);
            controller.tick();
        }
        controller.mouseButton(RightButton, ButtonUp, cx, cy);
        EXPECT_EQ(controller.menuRequested, c.menu) << c.what;
        EXPECT_EQ(scene.pickRequested, c.menu) << c.what;
        EXPECT_FALSE(controller.rightPressPending) << c.what;
        EXPECT_FALSE(controller.mouseLookActive) << c.what;
        if (c.menu) {
            // The pick is taken where the button went down, at (300, 200), and not at the window's
            // centre, where it was let go.
            EXPECT_EQ(scene.pickX, 300) << c.what;
            EXPECT_EQ(scene.pickY, 200) << c.what;
        }
    }
}

TEST_F(ControllerNavigationTest, PointerMovesCarryTheCursorDiscAndOnlyADragStopsAFlight) {
    struct MoveCase {
        const char* what;
        std::function<void(int, int)> move;
        bool stopsFlight;
    };
    const MoveCase cases[] = {
        {"no button", [this](int x, int y) { controller.pointerMoved(x, y); }, false},
        {"a button held", [this](int x, int y) { controller.pointerDragged(x, y); }, true},
    };
    for (const MoveCase& c : cases) {
        // Set again for each case, since the drag stops the flight and the plain move must leave
        // it running.
        scene.flightActive = true;
        c.move(321, 123);
        EXPECT_EQ(scene.flightActive, !c.stopsFlight) << c.what;
        // Still one disc in the second round: a move carries the disc along and adds no other.
        ASSERT_EQ(scene.discs.size(), 1u) << c.what;
        const OverlayDisc& disc = scene.discs.front();
        EXPECT_EQ(disc.name, "cursor") << c.what;
        EXPECT_EQ(disc.x, 321) << c.what;
        // The overlay counts y upwards, so the pointer's 123 from the top becomes the height less
        // 123.
        EXPECT_EQ(disc.y, windowHeight() - 123) << c.what;
        EXPECT_FLOAT_EQ(disc.radius, 75) << c.what;
        EXPECT_FLOAT_EQ(disc.alpha, 0.1f) << c.what;
    }
}

TEST_F(ControllerNavigationTest, DigitWithoutModifiersRecallsItsBookmarkAndSaysSo) {
    camera.x = 100;
    camera.y = 50;
    camera.z = -20;
    camera.yaw = 45;
    camera.pitch = -10;
    // Stores the pose set above; the camera then goes elsewhere, so a recall can be told from the
    // place where the camera already is.
    scene.storeBookmark(3);
    camera.x = camera.z = 0;
    camera.y = 10;
    camera.yaw = camera.pitch = 0;

    struct DigitCase {
        unsigned char key;
        bool flies;
        const char* message;
    };
    // A slot never stored is reported empty, not recalled.
    const DigitCase cases[] = {{'3', true, "Recalled Location: 3"}, {'7', false, "Empty Location: 7"}};
    for (const DigitCase& c : cases) {
        scene.flightActive = false;
        // Pressed without a release, which does no harm here: the two digits are different keys,
        // so neither press counts as a repeat.
        pressKey(c.key);
        EXPECT_EQ(scene.hudLines[5], c.message);
        EXPECT_EQ(scene.flightActive, c.flies) << c.key;
        // Slot 3 keeps the stored 100; storing instead of recalling would have written the
        // camera's present x of 0.
        EXPECT_EQ(scene.bookmarks[c.key - '0'].x, c.flies ? 100 : 0) << c.key << ": recalled, not stored";
    }
    // Checked after both digits, so this also shows that the empty slot 7 left the target of slot
    // 3 alone.
    EXPECT_EQ(scene.flightTargetX, 100);
    EXPECT_EQ(scene.flightTargetY, 50);
    EXPECT_EQ(scene.flightTargetZ, -20);
    EXPECT_EQ(scene.flightTargetYaw, 45);
    EXPECT_EQ(scene.flightTargetPitch, -10);
    EXPECT_EQ(scene.flightSpeed, 1.0f);
}

// A held key repeats as presses without releases: one-shot commands run once
// per press, while the brackets keep acting every tick until released.
TEST_F(ControllerNavigationTest, AHeldKeysRepeatsRunNoCommandAgain) {
    InRunFolder folder;
    WorldObject* page = addDocument(30, 10, 0);
    page->scale = 1;
    selectByTick({page});
    // No release in between, so keyEvent marks the second press and those after it as repeats, and
    // only the first makes a collection.
    for (int repeat = 0; repeat < 5; ++repeat) pressKey('n');
    EXPECT_EQ(controller.collections.size(), 1u);
    releaseKey('n');
    tapKey('n');
    EXPECT_EQ(controller.collections.size(), 2u) << "a new press after the release";

    // Three presses are an odd number and would also end at lit if each one toggled; the count
    // matters less than the release that follows, after which the key is up again.
    for (int repeat = 0; repeat < 3; ++repeat) pressKey('y');
    EXPECT_TRUE(scene.groundLit) << "toggled once, not three times";
    releaseKey('y');

    // The slot must hold something, or the digit would only report it empty and start no flight.
    scene.storeBookmark(4);
    for (int repeat = 0; repeat < 3; ++repeat) {
        pressKey('4');
        EXPECT_TRUE(scene.flightActive) << "a repeat stops no flight";
    }
    releaseKey('4');

    for (int repeat = 0; repeat < 3; ++repeat) pressKey(']');
    // The bracket's press adds nothing itself, unlike an arrow's: four ticks of 0.5 take the scale
    // from 1 to 3.
    ticks(4);
    EXPECT_FLOAT_EQ(page->scale, 3) << "the held bracket grows every tick";
    releaseKey(']');
    // One tick more after the release, to show that the growth has ended.
    ticks(1);
    EXPECT_FLOAT_EQ(page->scale, 3);
}

// Motion the press queued before its warp to the centre took effect comes from near the press
// point; the warp's own jump is no look. Only the hand's travel, 10 pixels or more from the press
// on, makes a right click a look that opens no menu.
TEST_F(ControllerNavigationTest, ARightClickWithAHandsJitterOpensTheMenu) {
    const int cx = windowWidth() / 2, cy = windowHeight() / 2;
    // The turn and the travel are counted differently. Before the warp shows, motion counts step
    // by step: 201, 202, 203 give 1 + 1 + 1 = 3. After it, each event turns by its distance from
    // the centre: 1, 2, 3 give 6, while the hand has gone only about 3.4. So 5 and then 10 turn by
    // 15 with a travel of just 10, and 12 out and back turns by 12 with a travel of 24.
    struct JitterCase {
        const char* what;
        std::vector<ScreenPoint> moves;
        bool menu;
        int lookX;  // the camera's pending turn at the end, in pixels
    };
    const JitterCase cases[] = {
        {"1, 2, 3 px before the warp shows", {{201, 200}, {202, 200}, {203, 200}, {cx, cy}}, true, 3},
        {"the warp, then 3 px", {{cx, cy}, {cx + 1, cy}, {cx + 2, cy + 1}, {cx + 3, cy + 1}}, true, 6},
        {"10 px before the warp shows", {{205, 200}, {210, 200}, {cx, cy}}, false, 10},
        {"10 px after the warp", {{cx, cy}, {cx + 5, cy}, {cx + 10, cy}}, false, 15},
        {"12 px out and back", {{cx, cy}, {cx + 12, cy}, {cx, cy}}, false, 12},
    };
    for (const JitterCase& c : cases) {
        controller.menuRequested = false;
        controller.mouseButton(RightButton, ButtonDown, 200, 200);
        for (ScreenPoint p : c.moves) controller.pointerDragged(p.x, p.y);
        // Has to be read before the button goes up, because the release clears the pending turn.
        EXPECT_EQ(controller.lookDeltaX, c.lookX) << c.what;
        controller.mouseButton(RightButton, ButtonUp, 200, 200);
        EXPECT_EQ(controller.menuRequested, c.menu) << c.what << ": travel " << controller.lookTravel;
    }
}

// A world of files: an arrow's tap steps once, even when released before the
// next tick, and a held arrow outruns today's rate; brackets speed up too.
TEST_F(ControllerNavigationTest, InAWorldOfFilesATapStepsOnceAndAHeldArrowSpeedsUp) {
    controller.worldOfFiles = true;
    // The counts match ticks of 16 ms: three make 48 ms, nine 144 ms and 125 two seconds. Equal
    // bounds ask for exactly one step of 1.5. For the long hold, today's rate would give 125 * 1.5
    // = 187.5, and the bounds ask for twice to four times that, 375 to 750.
    struct TapCase {
        const char* what;
        int ticksBeforeRelease;  // -1: released before any tick
        int ticksAfter;
        float fromX, toX;        // the distance moved lies in [fromX, toX]
    };
    const float step = 1.5f;
    const TapCase cases[] = {
        {"pressed and released within a tick", -1, 3, step, step},
        {"a 50 ms tap (three ticks)", 3, 3, step, step},
        {"a 0.15 s tap (nine ticks)", 9, 3, step, step},
        {"held 2 s (125 ticks)", 125, 3, 2 * 125 * step, 4 * 125 * step},
    };
    for (const TapCase& c : cases) {
        camera.x = camera.z = 0;
        controller.specialPressed(ArrowUp);
        // For -1 the key goes up before any tick has seen it down; the press's own step must still
        // count, and only once.
        if (c.ticksBeforeRelease >= 0) ticks(c.ticksBeforeRelease);
        controller.specialReleased(ArrowUp);
        // Ticks after the release show that no further step follows from a key already let go.
        ticks(c.ticksAfter);
        EXPECT_GE(camera.x, c.fromX - 1e-3) << c.what;
        EXPECT_LE(camera.x, c.toX + 1e-3) << c.what;
        EXPECT_NEAR(camera.z, 0, 1e-3) << c.what;
    }

    WorldObject* document = addDocument(30, 10, 0);
    selectByTick({document});
    document->scale = 3;
    pressKey(']');
    // 19 ticks are 0.304 s, in which the scale grows by the plain 0.5 a tick, from 3 to 12.5.
    ticks(19);
    EXPECT_NEAR(document->scale, 3 + 19 * 0.5f, 1e-3) << "the first 0.3 s at today's rate";
    ticks(106);
    // 19 + 106 = 125 ticks, or two seconds: the plain rate would end at 65.5, and the scale must
    // pass 128.
    EXPECT_GT(document->scale, 3 + 2 * 125 * 0.5f) << "faster once held";
    releaseKey(']');
}

TEST_F(ControllerNavigationTest, TheSeedsWorldKeepsTodaysRatesForHeldArrowsAndBrackets) {
    // worldOfFiles keeps its default here, so a long hold gains no speed: 125 ticks move the
    // camera 187.5 along z and take the scale from 3 to 65.5.
    controller.specialPressed(ArrowRight);
    ticks(125);
    controller.specialReleased(ArrowRight);
    EXPECT_NEAR(camera.z, 125 * 1.5f, 1e-2);
    WorldObject* document = addDocument(30, 10, 0);
    selectByTick({document});
    document->scale = 3;
    pressKey(']');
    ticks(125);
    EXPECT_NEAR(document->scale, 3 + 125 * 0.5f, 1e-3);
    releaseKey(']');
}

// Tab and Page Down go forward through the documents in the world's order,
// Page Up back, both wrapping round; each selects only its document and flies
// to frame it. The seed's world has no such keys.
TEST_F(ControllerNavigationTest, TabAndThePageKeysStepThroughTheDocumentsInTheWorldsOrder) {
    std::vector<WorldObject*> documents;
    // Set apart along x, at 0, 10, 20, 30 and 40, so the flight's target x tells which document
    // was chosen.
    for (int i = 0; i < 5; ++i) documents.push_back(addDocument(10.0f * i, 5, -20));
    // 9 is Tab's character code.
    tapKey(9);
    EXPECT_TRUE(controller.selected.empty()) << "the seed's world steps through nothing";
    controller.worldOfFiles = true;
    // special is read only when tab is false; expected is the index into documents.
    struct StepCase {
        bool tab;
        int special;
        int expected;
    };
    // With nothing selected, the first Tab takes document 0. The sixth step wraps forward from 4
    // to 0, and the Page Up after it wraps back from 0 to 4.
    const StepCase steps[] = {{true, 0, 0}, {true, 0, 1}, {false, GLUT_KEY_PAGE_DOWN, 2}, {true, 0, 3},
                              {true, 0, 4}, {true, 0, 0},  {false, GLUT_KEY_PAGE_UP, 4},   {false, GLUT_KEY_PAGE_UP, 3}};
    for (const StepCase& step : steps) {
        if (step.tab) {
            tapKey(9);
        } else {
            // The page keys come in by the handler for special keys, as the arrows do, and not as
            // bindings.
            controller.specialPressed(step.special);
            controller.specialReleased(step.special);
        }
        ASSERT_EQ(controller.selected.size(), 1u);
        EXPECT_EQ(controller.selected.front(), documents[step.expected]);
        EXPECT_TRUE(scene.flightActive);
        EXPECT_FLOAT_EQ(scene.flightTargetX, documents[step.expected]->x);
        // The view is from the +z side, the opposite of the Space key's flight, which stops on the
        // object's -z side.
        EXPECT_GT(scene.flightTargetZ, documents[step.expected]->z) << "seen from its front";
    }
    // The steps end on document 3. A selected document's tint has no green, while the ones left
    // behind must have their base colour back.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(documents[i]->tintColor[1], i == 3 ? 0.0f : documents[i]->baseColor[1]) << "only one tinted";
    tapKey(9, GLUT_ACTIVE_SHIFT);  // Shift+Tab: back one
    ASSERT_EQ(controller.selected.size(), 1u);
    EXPECT_EQ(controller.selected.front(), documents[2]);
}
