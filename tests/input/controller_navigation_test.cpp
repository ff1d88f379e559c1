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

struct ArrowEvent {
    bool press;
    int key;
};

}  // namespace

TEST_F(ControllerNavigationTest, ArrowsMoveOneAndAHalfPerTickAlongEachHeldAxis) {
    struct ArrowCase {
        const char* what;
        std::vector<ArrowEvent> events;
        int ticks;
        float dx, dz;
    };
    const ArrowCase cases[] = {
        {"left held, right pressed and released", {{true, ArrowLeft}, {true, ArrowRight}, {false, ArrowRight}}, 1, 0,
         0},
        {"up for 62 ticks", {{true, ArrowUp}}, 62, 93, 0},
        {"up and right together", {{true, ArrowUp}, {true, ArrowRight}}, 1, 1.5f, 1.5f},
        {"down and left together", {{true, ArrowDown}, {true, ArrowLeft}}, 2, -3, -3},
        {"up released", {{true, ArrowUp}, {false, ArrowUp}}, 3, 0, 0},
    };
    for (const ArrowCase& c : cases) {
        camera.x = camera.z = 0;
        controller.moveForward = controller.moveSideways = 0;
        for (const ArrowEvent& e : c.events) {
            if (e.press)
                controller.specialPressed(e.key);
            else
                controller.specialReleased(e.key);
        }
        ticks(c.ticks);
        EXPECT_NEAR(camera.x, c.dx, 1e-3) << c.what;
        EXPECT_NEAR(camera.z, c.dz, 1e-3) << c.what;
        EXPECT_FLOAT_EQ(camera.y, 10) << c.what;
    }
}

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
        controller.pointerX = controller.pointerY = 3;
        controller.tick();
        EXPECT_FLOAT_EQ(camera.yaw, c.yaw) << c.what;
        EXPECT_FLOAT_EQ(camera.pitch, c.pitch) << c.what;
        EXPECT_EQ(controller.lookDeltaX, 0) << c.what;
        EXPECT_EQ(controller.lookDeltaY, 0) << c.what;
        EXPECT_EQ(controller.pointerX, windowWidth() / 2) << c.what;
        EXPECT_EQ(controller.pointerY, windowHeight() / 2) << c.what;
        EXPECT_FLOAT_EQ(camera.turnSpeed, 0.05f) << c.what;
    }
}

TEST_F(ControllerNavigationTest, MotionWithinOneTickAccumulatesAgainstTheCentre) {
    int cx = windowWidth() / 2;
    int cy = windowHeight() / 2;
    camera.yaw = 0;
    controller.mouseButton(RightButton, ButtonDown, 100, 200);
    controller.pointerDragged(cx + 10, cy);
    controller.pointerDragged(cx + 20, cy);
    EXPECT_EQ(controller.lookDeltaX, 30);
    EXPECT_EQ(controller.lookDeltaY, 0);
    controller.tick();
    EXPECT_FLOAT_EQ(camera.yaw, 6);

    controller.mouseButton(RightButton, ButtonUp, 100, 200);
    EXPECT_FALSE(controller.mouseLookActive);
    EXPECT_EQ(controller.lookDeltaX, 0);
}

TEST_F(ControllerNavigationTest, SpaceFliesToTheOneSelectedObjectOtherwiseOnlyStopsTheFlight) {
    WorldObject* a = addDocument(5, 7, 9);
    WorldObject* b = addDocument(30, 10, 0);
    a->scale = 2;
    Scene expected(&camera);
    expected.flyToObject(*a, 0.8f);

    selectByTick({a});
    controller.keyPressed(' ');
    EXPECT_TRUE(scene.flightActive);
    EXPECT_FLOAT_EQ(scene.flightTargetX, expected.flightTargetX);
    EXPECT_FLOAT_EQ(scene.flightTargetY, expected.flightTargetY);
    EXPECT_FLOAT_EQ(scene.flightTargetZ, expected.flightTargetZ);
    EXPECT_FLOAT_EQ(scene.flightTargetYaw, expected.flightTargetYaw);
    EXPECT_FLOAT_EQ(scene.flightTargetPitch, expected.flightTargetPitch);
    EXPECT_FLOAT_EQ(scene.flightSpeed, 0.8f);

    const std::vector<std::vector<WorldObject*>> selections = {{}, {a, b}};
    for (const auto& selection : selections) {
        controller.selected = selection;
        scene.flightActive = true;
        scene.flightTargetX = 123;
        controller.keyPressed(' ');
        EXPECT_FALSE(scene.flightActive) << selection.size() << " selected";
        EXPECT_EQ(scene.flightTargetX, 123) << selection.size() << " selected";
    }
}

TEST_F(ControllerNavigationTest, LowerCaseYAndMToggleUpperCaseOnlyStopsTheFlight) {
    struct ToggleCase {
        unsigned char key;
        std::function<bool()> value;
    };
    const ToggleCase toggles[] = {
        {'y', [this] { return scene.groundLit; }},
        {'m', [this] { return controller.pointerSteering; }},
    };
    for (const ToggleCase& t : toggles) {
        bool before = t.value();
        scene.flightActive = true;
        controller.keyPressed(t.key);
        EXPECT_NE(t.value(), before) << t.key;
        EXPECT_FALSE(scene.flightActive) << t.key;
        controller.keyPressed(t.key);
        EXPECT_EQ(t.value(), before) << t.key;
    }

    for (unsigned char key : {'M', 'N', 'Y', 'q'}) {
        scene.flightActive = true;
        controller.keyPressed(key);
        EXPECT_FALSE(scene.flightActive) << key;
        EXPECT_FALSE(scene.groundLit) << key;
        EXPECT_FALSE(controller.pointerSteering) << key;
        EXPECT_TRUE(scene.objects.empty()) << key;
        EXPECT_TRUE(controller.collections.empty()) << key;
    }
}

TEST_F(ControllerNavigationTest, NCreatesADocumentAtHeight23WrappedInANewCollectionUnderTheScreenCentre) {
    InRunFolder folder;
    camera.y = 50;
    camera.pitch = -30;
    controller.keyPressed('n');

    ASSERT_EQ(scene.objects.size(), 1u);
    WorldObject* document = scene.objects.front();
    EXPECT_EQ(document->kind, ObjectKind::Document);
    EXPECT_EQ(document->y, 23);
    EXPECT_TRUE(document->ownsTexture);
    EXPECT_TRUE(glIsTexture(document->texture));
    EXPECT_FLOAT_EQ(document->scale, 3.3f) << "enlarged as a collection's parent";
    ASSERT_EQ(controller.collections.size(), 1u);
    Collection* collection = controller.collections.front();
    EXPECT_EQ(collection->parent, document);
    EXPECT_TRUE(collection->children.empty());
    EXPECT_EQ(scene.collections, std::deque<Collection*>{collection});
    EXPECT_TRUE(document->dragPending);
    EXPECT_FALSE(document->dragRelative);
    EXPECT_EQ(document->dragX, glutGet(GLUT_SCREEN_WIDTH) / 2);
    EXPECT_EQ(document->dragY, windowHeight() - glutGet(GLUT_SCREEN_HEIGHT) / 2);

    renderFrame();
    EXPECT_EQ(document->y, 23);
    ScreenPoint at = screenOf(*document);
    EXPECT_NEAR(at.x, windowWidth() / 2, 2);
    EXPECT_NEAR(at.y, windowHeight() / 2, 2);

    rightClick(at);
    renderFrame();
    controller.tick();
    EXPECT_TRUE(controller.collectionMenuOpen);
    EXPECT_EQ(controller.menuCollection, collection);
}

TEST_F(ControllerNavigationTest, DigitWithoutModifiersRecallsItsBookmarkAndSaysSo) {
    camera.x = 100;
    camera.y = 50;
    camera.z = -20;
    camera.yaw = 45;
    camera.pitch = -10;
    scene.storeBookmark(3);
    camera.x = camera.z = 0;
    camera.y = 10;
    camera.yaw = camera.pitch = 0;

    struct DigitCase {
        unsigned char key;
        bool flies;
        const char* message;
    };
    const DigitCase cases[] = {{'3', true, "Recalled Location: 3"}, {'7', false, "Recalled Location: 7"}};
    for (const DigitCase& c : cases) {
        scene.flightActive = false;
        controller.keyPressed(c.key);
        EXPECT_EQ(scene.hudLines[5], c.message);
        EXPECT_EQ(scene.flightActive, c.flies) << c.key;
        EXPECT_EQ(scene.bookmarks[c.key - '0'].x, c.flies ? 100 : 0) << c.key << ": recalled, not stored";
    }
    EXPECT_EQ(scene.flightTargetX, 100);
    EXPECT_EQ(scene.flightTargetY, 50);
    EXPECT_EQ(scene.flightTargetZ, -20);
    EXPECT_EQ(scene.flightTargetYaw, 45);
    EXPECT_EQ(scene.flightTargetPitch, -10);
    EXPECT_EQ(scene.flightSpeed, 1.0f);
}
