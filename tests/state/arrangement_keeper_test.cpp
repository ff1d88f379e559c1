#include "state/arrangement_keeper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include "camera/camera.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "state/arrangement_capture.h"

#include "run_folder.h"
#include "sample_arrangement.h"
#include "state/arrangement_json.h"
#include "test_files.h"

namespace {

struct KeeperTest : ::testing::Test {
    RunFolder folder;
    std::string path = folder.path + "/kept.json";
    ArrangementKeeper keeper;
    Arrangement start = sampleArrangement();

    Arrangement moved(float x) const {
        Arrangement changed = start;
        changed.documents[0].x = x;
        return changed;
    }
    bool fileHolds(const Arrangement& expected) const {
        ParsedArrangement parsed = parseArrangement(files::readFile(path));
        return parsed.ok && parsed.arrangement == expected;
    }
    bool fileExists() const { return access(path.c_str(), F_OK) == 0; }
};

TEST_F(KeeperTest, OpeningAndLookingWriteNothing) {
    keeper.begin(path, start, true);
    for (long long ms = 0; ms < 10000; ms += 250) EXPECT_FALSE(keeper.observe(start, ms).wrote);
    EXPECT_FALSE(keeper.saveNow(start).wrote);
    EXPECT_FALSE(fileExists()) << "an unchanged world, even --fresh, leaves the file alone";
}

TEST_F(KeeperTest, WritesAChangeAfterTheDelay) {
    keeper.begin(path, start, true);
    keeper.observe(start, 1000);
    EXPECT_FALSE(keeper.observe(moved(5), 1250).wrote);
    EXPECT_FALSE(keeper.observe(moved(5), 4249).wrote);
    EXPECT_FALSE(fileExists());
    EXPECT_TRUE(keeper.observe(moved(5), 4250).wrote);
    EXPECT_TRUE(fileHolds(moved(5)));
    EXPECT_FALSE(keeper.observe(moved(5), 9000).wrote) << "written once";
}

TEST_F(KeeperTest, AWorldThatKeepsChangingIsStillWrittenEveryFewSeconds) {
    keeper.begin(path, start, true);
    int writes = 0;
    for (long long ms = 0; ms <= 7000; ms += 250) writes += keeper.observe(moved(ms), ms).wrote ? 1 : 0;
    EXPECT_EQ(writes, 2);  // at 3 s and at 6.25 s
    EXPECT_TRUE(fileHolds(moved(6250)));
}

TEST_F(KeeperTest, AChangeUndoneNeedsNoWrite) {
    keeper.begin(path, start, true);
    keeper.observe(moved(5), 0);
    keeper.observe(start, 1000);
    EXPECT_FALSE(keeper.observe(start, 5000).wrote);
    EXPECT_FALSE(keeper.observe(moved(5), 5250).wrote) << "the delay starts again";
}

TEST_F(KeeperTest, SavesAtOnceOnLeaving) {
    keeper.begin(path, start, true);
    keeper.observe(moved(5), 0);
    EXPECT_TRUE(keeper.saveNow(moved(6)).wrote);
    EXPECT_TRUE(fileHolds(moved(6)));
}

TEST_F(KeeperTest, AProgramWithoutTheLockNeverWrites) {
    keeper.begin(path, start, false);
    keeper.observe(moved(5), 0);
    KeeperReport late = keeper.observe(moved(5), 60000);
    EXPECT_FALSE(late.wrote);
    EXPECT_EQ(late.message, "") << "said once, when the world opened";
    EXPECT_FALSE(keeper.saveNow(moved(5)).wrote);
    EXPECT_FALSE(fileExists());
}

TEST_F(KeeperTest, AFailedWriteIsReportedOnceAndTriedAgain) {
    // A plain file where the folder should be: no write can succeed, not even as root.
    std::string blocker = folder.path + "/blocked";
    files::writeFile(blocker, "a file, not a folder");
    path = blocker + "/kept.json";
    keeper.begin(path, start, true);
    keeper.observe(moved(5), 0);
    KeeperReport failed = keeper.observe(moved(5), 3000);
    EXPECT_FALSE(failed.wrote);
    EXPECT_NE(failed.message.find("Arrangement not saved: " + blocker), std::string::npos) << failed.message;
    EXPECT_EQ(keeper.observe(moved(5), 6000).message, "") << "the same failure is not repeated";

    unlink(blocker.c_str());
    EXPECT_FALSE(keeper.observe(moved(5), 7000).wrote) << "tried again only after another delay, not every look";
    EXPECT_TRUE(keeper.observe(moved(5), 9000).wrote) << "a later attempt succeeds";
    EXPECT_TRUE(fileHolds(moved(5)));
}

}  // namespace

// At rest the world is never captured, however large: a look compares its
// mark. A change, a camera move, a flight and a stored bookmark are each
// seen by one capture, and the last is written after the delay.
TEST_F(KeeperTest, CapturesTheWorldOnlyWhenItsMarkMoved) {
    Camera camera;
    Scene scene{&camera};
    for (int i = 0; i < 10000; ++i) {
        WorldObject* document = new WorldObject();
        document->initDocument(static_cast<float>(i % 100) * 4, 10, static_cast<float>(i / 100) * 4, &camera, 0, false);
        scene.addObject(document);
    }
    const FileCounts begunWith;
    std::uint64_t captures = 0;
    auto capture = [&] {
        ++captures;
        return captureArrangement(scene, camera, begunWith);
    };
    keeper.begin(path, capture(), true);
    keeper.markBegun(worldMarkOf(scene, camera));
    captures = 0;
    long long now = 0;
    auto lookFor = [&](long long ms) {
        for (long long end = now + ms; now < end; now += keeper.lookIntervalMs)
            keeper.look(worldMarkOf(scene, camera), capture, now);
    };
    lookFor(20000);
    EXPECT_EQ(captures, 0u) << "the world was captured at rest";
    EXPECT_FALSE(fileExists());

    struct MoveCase {
        const char* what;
        std::function<void()> move;
    };
    const MoveCase moves[] = {
        {"a change", [&] {
             scene.objects[5]->x += 1;
             ++scene.changeCount;
         }},
        {"the camera's pose", [&] { camera.yaw += 10; }},
        {"a flight's target", [&] {
             scene.flightActive = true;
             scene.flightTargetX = 50;
         }},
        {"a stored bookmark", [&] {
             scene.flightActive = false;
             camera.yaw -= 10;
             scene.storeBookmark(2);
         }},
    };
    for (const MoveCase& m : moves) {
        m.move();
        lookFor(1000);
        EXPECT_EQ(captures, 1u) << m.what;
        captures = 0;
    }
    lookFor(4000);
    EXPECT_EQ(captures, 0u);
    EXPECT_TRUE(fileHolds(captureArrangement(scene, camera, begunWith))) << "the last look's world was written";
}
