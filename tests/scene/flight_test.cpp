/*
 * Drives the camera's flights one frame at a time and checks where they end. A flight starts from
 * a bookmark stored earlier or from an object, and each stepFlight moves the camera until the
 * scene clears flightActive. The bookmark tests place the camera, store that pose, move the camera
 * away and then recall, because storing reads the camera as it stands.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene_test_support.h"

namespace {

struct Pose {
    float x, y, z, yaw, pitch;
};

struct FlightTest : SceneTest {
    void setPose(const Pose& p) { placeCamera(camera, p.x, p.y, p.z, p.yaw, p.pitch); }
    // A tolerance of 0 demands exact equality, which the tests use to show that a finished flight
    // sits on its target and not merely close to it.
    void expectPose(const Pose& p, float tolerance, const char* what) {
        EXPECT_NEAR(camera.x, p.x, tolerance) << what;
        EXPECT_NEAR(camera.y, p.y, tolerance) << what;
        EXPECT_NEAR(camera.z, p.z, tolerance) << what;
        EXPECT_NEAR(camera.yaw, p.yaw, tolerance) << what;
        EXPECT_NEAR(camera.pitch, p.pitch, tolerance) << what;
    }
    // Frames until the flight ends, bounded so a flight that never ends fails.
    int flyToTheEnd() {
        // Returns 0 when no flight is active and 10000 when the bound is hit, so callers check
        // that the count stays below 10000.
        int frames = 0;
        while (scene.flightActive && frames < 10000) {
            scene.stepFlight();
            ++frames;
        }
        return frames;
    }
    // Compares with the values of a scene that has not yet accepted a flight, so within a test it
    // must come before the first accepted one.
    void expectFlightUntouched(const char* what) {
        EXPECT_FALSE(scene.flightActive) << what;
        EXPECT_EQ(scene.flightSpeed, 1.0f) << what;
        EXPECT_EQ(scene.flightTargetX, 0) << what;
        EXPECT_EQ(scene.flightTargetYaw, 0) << what;
    }
};

// The two poses differ in all five values, so a value the flight failed to move would show.
const Pose kStored{10, 20, 30, 45, -10};
const Pose kElsewhere{100, 50, -40, -60, 20};

TEST_F(FlightTest, RecallingASlotNeverStoredDoesNothing) {
    scene.recallBookmark(3, 1);
    expectFlightUntouched("slot 3 never stored");
}

TEST_F(FlightTest, SpeedTenLandsInOneFrameAndEndsInTheNext) {
    setPose(kStored);
    scene.storeBookmark(3);
    EXPECT_TRUE(scene.bookmarks[3].valid);
    setPose(kElsewhere);
    scene.recallBookmark(3, 10);
    ASSERT_TRUE(scene.flightActive);
    // The first step brings the camera within 1e-4 of the pose but leaves the flight active; the
    // second puts it exactly there and ends it.
    scene.stepFlight();
    expectPose(kStored, 1e-4f, "first frame");
    EXPECT_TRUE(scene.flightActive);
    scene.stepFlight();
    EXPECT_FALSE(scene.flightActive);
    expectPose(kStored, 0, "second frame: exactly on the pose");
}

TEST_F(FlightTest, OutOfRangeSpeedsAndSlotsAreIgnored) {
    setPose(kStored);
    scene.storeBookmark(3);
    setPose(kElsewhere);
    struct RecallCase {
        unsigned slot;
        float speed;
    };
    // Slot 3 is stored, so its four cases can fail only on speed; the last two have a valid speed
    // and fail only on the slot, 10 being the first past the end.
    for (const RecallCase& c : {RecallCase{3, 0}, RecallCase{3, 0.0001f}, RecallCase{3, -1}, RecallCase{3, 10.5f},
                                RecallCase{10, 1}, RecallCase{4000000000u, 1}}) {
        scene.recallBookmark(c.slot, c.speed);
        expectFlightUntouched("recall");
        EXPECT_FALSE(scene.flightActive) << "slot " << c.slot << " speed " << c.speed;
    }
    WorldObject* document = newDocument(&camera, 10, 5, 20);
    scene.addObject(document);
    for (float speed : {-0.5f, 10.01f}) {
        scene.flyToObject(*document, speed);
        expectFlightUntouched("fly to");
    }

    scene.storeBookmark(10);
    for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(scene.bookmarks[slot].valid, slot == 3) << slot;
    expectFlightUntouched("store in slot 10");
    expectPose(kElsewhere, 0, "the camera never moved");

    // Comes last because an accepted recall changes the fields checked above.
    scene.recallBookmark(3, 10);
    EXPECT_TRUE(scene.flightActive) << "speed 10 is accepted";
    EXPECT_EQ(scene.flightSpeed, 10);
}

TEST_F(FlightTest, FlyingToAnObjectEndsLevelInFrontOfIt) {
    WorldObject* document = newDocument(&camera, 10, 5, 20);
    scene.addObject(document);
    // The end pose depends on this premise: z 8 is 12 units short of the document's z 20, four
    // times the scale of 3.
    ASSERT_EQ(document->scale, 3);
    scene.flyToObject(*document, 0.8f);
    ASSERT_TRUE(scene.flightActive);
    EXPECT_LT(flyToTheEnd(), 10000);
    EXPECT_FALSE(scene.flightActive);
    expectPose({10, 5, 8, 90, 0}, 0, "at the end");
}

TEST_F(FlightTest, SpeedZeroNeverMovesAndStaysActive) {
    WorldObject* document = newDocument(&camera, 10, 5, 20);
    scene.addObject(document);
    setPose(kElsewhere);
    // Unlike a recall, which refuses speed 0, flying to an object accepts it.
    scene.flyToObject(*document, 0);
    for (int frame = 0; frame < 100; ++frame) scene.stepFlight();
    EXPECT_TRUE(scene.flightActive);
    expectPose(kElsewhere, 0, "speed 0");
}

TEST_F(FlightTest, AngleDifferenceAloneKeepsTheFlightRunning) {
    setPose(kStored);
    scene.storeBookmark(0);
    // Position and pitch already match the bookmark, so only the yaw is left to keep the flight
    // going.
    camera.yaw += 0.01f;
    scene.recallBookmark(0, 1);
    scene.stepFlight();
    EXPECT_TRUE(scene.flightActive);
    EXPECT_LT(std::fabs(camera.yaw - kStored.yaw), 0.01f) << "and turns toward the target";
}

TEST_F(FlightTest, FramesNeededAtSpeedOne) {
    // Frames counted with the one that snaps onto the target.
    struct Duration {
        const char* what;
        Pose from, to;
        int frames;
    };
    const Duration cases[] = {
        {"100 units", {0, 20, 40, 0, -30}, {100, 20, 40, 0, -30}, 63},
        {"180 degrees of yaw", {0, 20, 40, 0, 0}, {0, 20, 40, 180, 0}, 116},
    };
    for (const Duration& c : cases) {
        setPose(c.to);
        scene.storeBookmark(5);
        setPose(c.from);
        scene.recallBookmark(5, 1);
        EXPECT_EQ(flyToTheEnd(), c.frames) << c.what;
        expectPose(c.to, 0, c.what);
    }
}

}  // namespace

// Framed, a page fills 80 % of the view's height through the program's
// projection, or 90 % of its width when it is wider than that allows; the
// flight ends level on the page's +z side, turning the short way round.
TEST_F(FlightTest, FramingADocumentFillsMostOfTheViewSeenFromItsFront) {
    struct FrameCase {
        const char* what;
        float shapeWidth, shapeHeight, startYaw, endYaw;
        float heightShare, widthShare;  // of the view; the other is at most this
    };
    const double aspect = 4.0 / 3;
    // Yaw is compared without wrapping: from 170 the short way to face -z is up 100 degrees to
    // 270, not down 260 to -90. A share of 0 marks the side that is only held to its limit.
    const FrameCase cases[] = {
        {"square", 1, 1, -70, -90, 0.8f, 0},
        {"portrait", 0.6f, 1, 170, 270, 0.8f, 0},
        {"panorama", 1, 0.25f, -170, -90, 0, 0.9f},
    };
    for (const FrameCase& c : cases) {
        WorldObject* document = newDocument(&camera, 10, 5, -20);
        scene.addObject(document);
        document->shapeWidth = c.shapeWidth;
        document->shapeHeight = c.shapeHeight;
        camera.fieldOfView = 45;
        setPose({0, 30, 40, c.startYaw, -20});
        scene.flyToFrame(*document, aspect, 0.8f);
        EXPECT_LT(flyToTheEnd(), 10000) << c.what;
        EXPECT_NEAR(camera.yaw, c.endYaw, 1e-3) << c.what;
        EXPECT_NEAR(camera.pitch, 0, 1e-3) << c.what;
        EXPECT_NEAR(camera.x, 10, 1e-3) << c.what;
        EXPECT_NEAR(camera.y, 5, 1e-3) << c.what;
        float distance = camera.z - document->z;
        float halfTan = std::tan(22.5f * 3.14159265f / 180);
        // At this distance the view is 2 * halfTan * distance high, and aspect times that wide.
        // The panorama at 0.9 of the width takes 0.9 * 4/3 * 0.25 = 0.3 of the height, well under
        // 0.8.
        float heightShare = document->scale * c.shapeHeight / (2 * halfTan * distance);
        float widthShare = document->scale * c.shapeWidth / (2 * halfTan * static_cast<float>(aspect) * distance);
        if (c.heightShare > 0) {
            EXPECT_NEAR(heightShare, c.heightShare, 1e-3) << c.what;
            EXPECT_LE(widthShare, 0.9f + 1e-3) << c.what;
        } else {
            EXPECT_NEAR(widthShare, c.widthShare, 1e-3) << c.what;
            EXPECT_LE(heightShare, 0.8f) << c.what;
        }
        scene.deleteObject(document);
    }
}
