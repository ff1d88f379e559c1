/*
 * Exercises when an arrangement of the world reaches its file, using made-up clock values in place
 * of real waiting. A test begins the keeper with a starting arrangement, then passes it the
 * current one with a time in milliseconds; a difference starts a delay of 3 s, and the look that
 * finds it over writes. With no writer set, that write happens inside the look itself; with a
 * StateWriter it is handed to a thread, and a later look reports how it went. The last test goes
 * through marks and a capture callback instead, to count how often a large world is captured.
 */
#include "state/arrangement_keeper.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "camera/camera.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "state/arrangement_capture.h"

#include "run_folder.h"
#include "sample_arrangement.h"
#include "state/arrangement_json.h"
#include "state/state_writer.h"
#include "test_files.h"

namespace {

// Members are built in the order declared: `path` is made from `folder`, so `folder` has to stay
// above it. GoogleTest builds a new fixture for each test, so neither the folder nor the keeper's
// state carries over.
struct KeeperTest : ::testing::Test {
    RunFolder folder;
    std::string path = folder.path + "/kept.json";
    ArrangementKeeper keeper;
    Arrangement start = sampleArrangement();

    // Differs from `start` in one coordinate, so two calls with the same x compare equal and a
    // different x counts as a change.
    Arrangement moved(float x) const {
        Arrangement changed = start;
        changed.documents[0].x = x;
        return changed;
    }
    // Compares what the file parses to, not its text, so a change of layout in the JSON does not
    // matter. A file that fails to parse counts as not holding the arrangement.
    bool fileHolds(const Arrangement& expected) const {
        ParsedArrangement parsed = parseArrangement(files::readFile(path));
        return parsed.ok && parsed.arrangement == expected;
    }
    bool fileExists() const { return access(path.c_str(), F_OK) == 0; }
    // Through `writer`: a change kept from 0 and due at 3 s, the look at 3 s handing it out. Its report.
    KeeperReport handAChange(StateWriter& writer, long long& ms) {
        // The keeper gets a plain pointer, so the writer has to outlive every later call on the
        // keeper. `ms` is the caller's own clock, left at 3000 for it to go on from.
        keeper.writer = &writer;
        keeper.begin(path, start, true);
        keeper.observe(moved(5), ms = 0);
        return keeper.observe(moved(5), ms = 3000);
    }
};

TEST_F(KeeperTest, OpeningAndLookingWriteNothing) {
    keeper.begin(path, start, true);
    for (long long ms = 0; ms < 10000; ms += 250) EXPECT_FALSE(keeper.observe(start, ms).wrote);
    EXPECT_FALSE(keeper.saveNow(start).wrote);
    EXPECT_FALSE(fileExists()) << "an unchanged world, even --fresh, leaves the file alone";
}

// From the start, and after 30 days of running, past what an int of
// milliseconds holds.
TEST_F(KeeperTest, WritesAChangeAfterTheDelay) {
    // 30 days are 2,592,000,000 ms, above the 2,147,483,647 a 32-bit int can hold, so a time
    // narrowed anywhere on the way would show in the second pass.
    for (long long since : {0LL, 30LL * 24 * 3600 * 1000}) {
        SCOPED_TRACE(since);
        unlink(path.c_str());
        keeper = ArrangementKeeper{};
        keeper.begin(path, start, true);
        // This look sets the time the next one is counted from: 250 ms later, at 1250, one is due.
        // The change is first seen there, so its 3000 ms end at 4250, and 4249 is still too early.
        keeper.observe(start, since + 1000);
        EXPECT_FALSE(keeper.lookDue(since + 1249));
        EXPECT_TRUE(keeper.lookDue(since + 1250));
        EXPECT_FALSE(keeper.observe(moved(5), since + 1250).wrote);
        EXPECT_FALSE(keeper.observe(moved(5), since + 4249).wrote);
        EXPECT_FALSE(fileExists());
        EXPECT_TRUE(keeper.observe(moved(5), since + 4250).wrote);
        EXPECT_TRUE(fileHolds(moved(5)));
        EXPECT_FALSE(keeper.observe(moved(5), since + 9000).wrote) << "written once";
    }
}

TEST_F(KeeperTest, AWorldThatKeepsChangingIsStillWrittenEveryFewSeconds) {
    keeper.begin(path, start, true);
    int writes = 0;
    // The delay runs from the first unsaved change and later changes do not restart it; otherwise
    // a world that moves at every look would not be written at all. After the write at 3000, the
    // next change is seen at 3250 and falls due at 6250. The one seen at 6500 would be due at
    // 9500, past the end of the loop.
    for (long long ms = 0; ms <= 7000; ms += 250) writes += keeper.observe(moved(ms), ms).wrote ? 1 : 0;
    EXPECT_EQ(writes, 2);  // at 3 s and at 6.25 s
    EXPECT_TRUE(fileHolds(moved(6250)));
}

TEST_F(KeeperTest, AChangeUndoneNeedsNoWrite) {
    keeper.begin(path, start, true);
    keeper.observe(moved(5), 0);
    // Back at the saved arrangement, the pending change is dropped along with its start time. Were
    // the 0 kept, the change at 5250 would look more than 3 s old and be written at once.
    keeper.observe(start, 1000);
    EXPECT_FALSE(keeper.observe(start, 5000).wrote);
    EXPECT_FALSE(keeper.observe(moved(5), 5250).wrote) << "the delay starts again";
}

TEST_F(KeeperTest, SavesAtOnceOnLeaving) {
    keeper.begin(path, start, true);
    keeper.observe(moved(5), 0);
    // The arrangement passed in is what gets written, not the moved(5) last observed, and the
    // delay from 0 is not waited for.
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
    // This look is a second attempt, 3 s after the first. It fails for the same reason, and its
    // silence keeps a lasting fault from filling the screen with one message.
    EXPECT_EQ(keeper.observe(moved(5), 6000).message, "") << "the same failure is not repeated";

    unlink(blocker.c_str());
    // The path could be written by now, so a false here can come only from the delay: the last
    // attempt was at 6000, which makes the next one due at 9000.
    EXPECT_FALSE(keeper.observe(moved(5), 7000).wrote) << "tried again only after another delay, not every look";
    EXPECT_TRUE(keeper.observe(moved(5), 9000).wrote) << "a later attempt succeeds";
    EXPECT_TRUE(fileHolds(moved(5)));
}

// Every look until the writer has finished what was handed to it: what the
// world's timer sees, a look at a time.
KeeperReport observeUntilSettled(ArrangementKeeper& keeper, StateWriter& writer, const Arrangement& current,
                                 long long& ms) {
    // Waiting comes first so that the result is ready when the look asks for it; the keeper learns
    // of a finished write only by looking. `ms` moves on by one look in the caller's clock too.
    writer.waitUntilSettled();
    ms += 250;
    return keeper.observe(current, ms);
}

TEST_F(KeeperTest, AWriterThreadWritesInTheOrderHandedAndSaysHowItWent) {
    StateWriter writer;
    long long ms = 0;
    EXPECT_FALSE(handAChange(writer, ms).wrote) << "handed to the writer, not yet written";
    EXPECT_TRUE(observeUntilSettled(keeper, writer, moved(5), ms).wrote);
    EXPECT_TRUE(fileHolds(moved(5)));

    // Many in a row, each replacing the one before while it waits: the last is the file.
    for (int i = 0; i < 200; ++i) writer.hand(path, moved(static_cast<float>(i)));
    writer.waitUntilSettled();
    std::vector<StateWrite> done = writer.collect();
    ASSERT_FALSE(done.empty());
    for (std::size_t i = 1; i < done.size(); ++i) EXPECT_LT(done[i - 1].serial, done[i].serial) << "in order";
    EXPECT_EQ(done.back().serial, writer.handed);
    EXPECT_TRUE(fileHolds(moved(199)));

    // Looks that hand out writes while the thread is still writing the ones before.
    keeper.saveDelayMs = 0;
    for (int i = 0; i < 300; ++i) {
        keeper.observe(moved(1000.0f + static_cast<float>(i)), ms += 250);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // room for the thread to finish some
    }
    // saveNow has to see the thread's outstanding writes through before it returns: an older one
    // finishing afterwards would replace moved(2000) in the file.
    EXPECT_FALSE(keeper.saveNow(moved(2000)).failed);
    EXPECT_TRUE(fileHolds(moved(2000))) << "the last change is the file once saved on leaving";
}

TEST_F(KeeperTest, AWriterThreadsFailureIsReportedAndTriedAgain) {
    std::string blocker = folder.path + "/blocked";
    files::writeFile(blocker, "a file, not a folder");
    path = blocker + "/kept.json";
    StateWriter writer;
    long long ms = 0;
    handAChange(writer, ms);
    KeeperReport failed = observeUntilSettled(keeper, writer, moved(5), ms);
    EXPECT_TRUE(failed.failed);
    EXPECT_NE(failed.message.find("Arrangement not saved: " + blocker), std::string::npos) << failed.message;
    EXPECT_EQ(writer.handed, 1u);
    // The failure was learned of at 3250 and this look is at 5250, only 2000 ms later, so the
    // count of writes handed over stays at 1.
    keeper.observe(moved(5), ms += 2000);
    EXPECT_EQ(writer.handed, 1u) << "tried again only after another delay";
    // Leaving is the last chance to save, so saveNow tries without waiting for the delay and
    // repeats a message that a look would hold back.
    KeeperReport onLeaving = keeper.saveNow(moved(5));
    EXPECT_TRUE(onLeaving.failed) << "a save on leaving that fails says so";
    EXPECT_NE(onLeaving.message.find(blocker), std::string::npos) << "said again on leaving: " << onLeaving.message;

    unlink(blocker.c_str());
    KeeperReport saved = keeper.saveNow(moved(5));
    EXPECT_FALSE(saved.failed);
    EXPECT_TRUE(saved.wrote);
    EXPECT_TRUE(fileHolds(moved(5)));
}

// After a write the world is the file: looking on for ten seconds writes nothing more.
TEST_F(KeeperTest, AnUnchangedWorldIsNotWrittenAgain) {
    StateWriter writer;
    long long ms = 0;
    handAChange(writer, ms);
    writer.waitUntilSettled();
    struct stat first;
    ASSERT_EQ(stat(path.c_str(), &first), 0);
    // The look at 3250 is the one that collects the finished write and may report it as written,
    // so the loop checks for failures only. Repeats are caught below by the inode and by the count
    // of writes handed over.
    for (ms = 3250; ms <= 13250; ms += 250) {
        KeeperReport report = keeper.observe(moved(5), ms);
        EXPECT_FALSE(report.failed) << ms;
        writer.waitUntilSettled();
    }
    EXPECT_EQ(writer.handed, 1u);
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, first.st_ino) << "written again";
    EXPECT_FALSE(keeper.saveNow(moved(5)).wrote);
    EXPECT_EQ(writer.handed, 1u) << "written again on leaving";
}

// --fresh writes over nothing: the file it would replace is first moved
// aside, once, and found beside the new one as it was.
TEST_F(KeeperTest, AFreshStartSetsTheOldFileAsideBeforeItsFirstWrite) {
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "on the writer's thread" : "at once");
        RunFolder each;
        // `path` is pointed at this pass's own folder, so the file set aside by the first pass
        // cannot be counted in the second.
        path = each.path + "/kept.json";
        std::string old = arrangementToJson(moved(77));
        files::writeFile(path, old);
        StateWriter writer;
        keeper = ArrangementKeeper{};
        keeper.writer = threaded ? &writer : nullptr;
        keeper.begin(path, start, true);
        keeper.setAsideFirst = true;
        keeper.observe(start, 0);
        EXPECT_EQ(files::readFile(path), old) << "nothing changed, nothing set aside";
        keeper.observe(moved(5), 250);
        // Seen at 250, the change is due at 3250. The report of this same look names the file set
        // aside, even when the new arrangement is written by the thread.
        KeeperReport first = keeper.observe(moved(5), 3250);
        writer.waitUntilSettled();
        ASSERT_NE(first.setAside, "");
        std::string name = first.setAside.substr(each.path.size() + 1);
        EXPECT_EQ(name.rfind("kept.json.before-fresh-", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("kept.json.before-fresh-YYYYMMDD-HHMMSS").size()) << name;
        EXPECT_EQ(files::readFile(first.setAside), old) << "byte for byte";
        EXPECT_TRUE(fileHolds(moved(5)));
        keeper.observe(moved(6), 3500);
        KeeperReport second = keeper.observe(moved(6), 6500);
        writer.waitUntilSettled();
        EXPECT_EQ(second.setAside, "") << "set aside once, before the first write only";
        EXPECT_TRUE(fileHolds(moved(6)));
        // The exact set of names also shows that the second write set nothing else aside and that
        // no temporary file was left behind.
        EXPECT_EQ(namesIn(each.path), (std::set<std::string>{"kept.json", name}));
    }
}

// A long list of files removed before stays out of every look and every
// comparison, and is in every file written, with this run's deletions.
TEST_F(KeeperTest, TheFilesRemovedBeforeAreWrittenWithEveryArrangement) {
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "on the writer's thread" : "at once");
        StateWriter writer;
        keeper = ArrangementKeeper{};
        keeper.writer = threaded ? &writer : nullptr;
        Arrangement now = start;
        // Apart from the removed files `now` is the same as `start`, so a deletion alone has to
        // count as a change for anything to be written.
        now.removed = {{"/home/u/pictures/a.jpg", 1}};
        keeper.removedBefore = std::make_shared<const FileCounts>(FileCounts{{"/earlier.jpg", 2}, {"/home/u/pictures/a.jpg", 1}});
        keeper.begin(path, start, true);
        keeper.observe(now, 0);
        keeper.observe(now, 3000);
        writer.waitUntilSettled();
        Arrangement expected = now;
        // Counts of the same file are added: a.jpg was removed once before and once in this run,
        // giving 2, while /earlier.jpg keeps its 2.
        expected.removed = {{"/earlier.jpg", 2}, {"/home/u/pictures/a.jpg", 2}};
        EXPECT_TRUE(fileHolds(expected)) << files::readFile(path);
        EXPECT_TRUE(keeper.saved == now) << "compared without the earlier list";
    }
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
    // The mark is taken from the same world that was just captured. Without it the first look
    // would have nothing to compare with and could capture a world at rest.
    keeper.markBegun(worldMarkOf(scene, camera));
    // The capture passed to begin was counted too, so the count starts again before the looks.
    captures = 0;
    long long now = 0;
    auto lookFor = [&](long long ms) {
        // `now` carries on from one call to the next, so the keeper sees one clock that never goes
        // back. At 250 ms a look, 20000 ms make 80 looks.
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
             // The coordinate is written directly, so the count that announces a change to the
             // scene is raised by hand.
             ++scene.changeCount;
         }},
        {"the camera's pose", [&] { camera.yaw += 10; }},
        {"a flight's target", [&] {
             scene.flightActive = true;
             scene.flightTargetX = 50;
         }},
        {"a stored bookmark", [&] {
             // The moves build on one another: this one ends the flight and turns the camera back
             // as well as storing the bookmark, and all of it together still costs a single
             // capture.
             scene.flightActive = false;
             camera.yaw -= 10;
             scene.storeBookmark(2);
         }},
    };
    for (const MoveCase& m : moves) {
        m.move();
        // Four looks: the first finds the mark moved and captures, and the other three must find
        // it unchanged.
        lookFor(1000);
        EXPECT_EQ(captures, 1u) << m.what;
        captures = 0;
    }
    // Longer than the 3 s delay, so whatever is still pending falls due here. With no capture
    // allowed, such a write has to use the arrangement captured earlier.
    lookFor(4000);
    EXPECT_EQ(captures, 0u);
    EXPECT_TRUE(fileHolds(captureArrangement(scene, camera, begunWith))) << "the last look's world was written";
}
