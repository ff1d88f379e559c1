// The full-texture workers: a pool of them gives the very chains one decode at a time gives, most
// needed first; a file changed or removed while it decodes gives no texture; a stop returns while
// decodes go on, and what they decode is dropped. Workers between jobs are joined at once.
#include "assets/full_texture_loader.h"

#include <IL/il.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets/image_decode.h"
#include "decode_fixtures.h"
#include "flat_images.h"
#include "run_folder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

struct FullTextureLoaderTest : ::testing::Test {
    static void SetUpTestSuite() { ilInit(); }
};

LevelJob jobFor(const std::string& path, unsigned long serial = 7, TextureLevel level = TextureLevel::Full) {
    LevelJob job;
    job.serial = serial;
    job.level = level;
    job.stamp.read(path.c_str());
    job.sideLimit = level == TextureLevel::Full ? 2048 : 512;
    return job;
}

// What the workers finish, until `count` came or the deadline passed.
std::vector<LevelResult> collect(FullTextureLoader& loader, std::size_t count) {
    std::vector<LevelResult> results;
    waitUntil([&] {
        for (LevelResult& result : loader.takeFinished()) results.push_back(std::move(result));
        return results.size() >= count;
    });
    return results;
}

// How many threads of this process of that name sleep (wait on a lock or a condition).
std::size_t threadsSleepingAs(const std::string& name) {
    std::size_t sleeping = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        const std::string stat = files::readFile((task.path() / "stat").string());
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size()) continue;
        sleeping += stat.substr(open + 1, close - open - 1) == name && stat[close + 2] == 'S';
    }
    return sleeping;
}

// A worker left decoding still uses its loader: it is kept to the end of the process.
FullTextureLoader* leftToItsWorker = nullptr;
FullTextureLoader* leftToItsWorkers = nullptr;

}  // namespace

// Every kind, as full textures and as overviews, more jobs than workers.
TEST_F(FullTextureLoaderTest, ThePoolsResultsEqualOneDecodeAtATime) {
    RunFolder folder;
    setenv("XDG_CACHE_HOME", (fs::path(folder.path) / "cache").c_str(), 1);  // no thumbnails of the user's
    std::vector<std::string> paths = mixedFolder();
    paths.push_back(files::flatJpeg(3840, 2400));  // decoded at a reduced scale
    std::vector<LevelJob> jobs;
    for (const std::string& path : paths) {
        jobs.push_back(jobFor(path, jobs.size() + 1, TextureLevel::Full));
        jobs.push_back(jobFor(path, jobs.size() + 1, TextureLevel::Overview));
    }
    testing::internal::CaptureStdout();  // the broken files' reports
    std::vector<LevelResult> pooled;
    {
        FullTextureLoader loader(4);
        loader.replaceQueue(jobs);
        pooled = collect(loader, jobs.size());
        EXPECT_TRUE(loader.idle());
    }
    ASSERT_EQ(pooled.size(), jobs.size());
    std::vector<int> seen(jobs.size() + 1, 0);
    for (const LevelResult& result : pooled) {
        ASSERT_GE(result.serial, 1u);
        ASSERT_LE(result.serial, jobs.size());
        const LevelJob& job = jobs[result.serial - 1];
        SCOPED_TRACE(job.stamp.path + (job.level == TextureLevel::Full ? " full" : " overview"));
        ++seen[result.serial];
        EXPECT_EQ(result.level, job.level);
        const LevelResult alone = decodeLevel(job);
        EXPECT_EQ(result.decoded, alone.decoded);
        EXPECT_EQ(result.decoded, job.stamp.path.find("broken") == std::string::npos);
        expectSameChain(result.chain, alone.chain);
    }
    testing::internal::GetCapturedStdout();
    for (std::size_t serial = 1; serial <= jobs.size(); ++serial) EXPECT_EQ(seen[serial], 1) << "job " << serial;
    unsetenv("XDG_CACHE_HOME");
}

// DevIL's lock held: every decode waits on it at its start, after the file was checked.
TEST_F(FullTextureLoaderTest, AFileChangedOrRemovedDuringItsDecodeGivesNoTexture) {
    RunFolder folder;
    writeNoisePpm("a.ppm", 640, 480, 11);
    writeNoisePpm("b.ppm", 640, 480, 12);
    ASSERT_TRUE(run("convert a.ppm -quality 90 a.jpg && convert b.ppm -quality 90 other.jpg"));
    for (const char* name : {"replaced", "removed", "rewritten", "kept"})
        fs::copy_file("a.jpg", std::string(name) + ".jpg");
    const std::string other = files::readFile("other.jpg");
    std::vector<LevelJob> jobs;
    for (const char* name : {"replaced", "removed", "rewritten", "kept"})
        jobs.push_back(jobFor(fs::absolute(std::string(name) + ".jpg").string(), jobs.size() + 1));
    FullTextureLoader loader(2);
    std::vector<LevelResult> results;
    testing::internal::CaptureStdout();  // the removed file's report
    {
        std::unique_lock<std::mutex> devil(devilMutex());
        loader.replaceQueue(jobs);
        // Both workers past the file's first check, waiting for the lock.
        ASSERT_TRUE(waitUntil([&] { return loader.decodesInFlight() == 2 && threadsSleepingAs("full-texture") == 2; }));
        // In flight: one replaced by another picture, one removed; queued: one rewritten in place.
        files::writeFile("replaced.new", other);
        fs::rename("replaced.new", "replaced.jpg");
        fs::remove("removed.jpg");
        files::writeFile("rewritten.jpg", other);
    }
    results = collect(loader, jobs.size());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(results.size(), jobs.size());
    for (const LevelResult& result : results) {
        const std::string& path = jobs[result.serial - 1].stamp.path;
        EXPECT_EQ(result.decoded, path.find("kept") != std::string::npos) << path;
        EXPECT_EQ(result.chain.levels.empty(), !result.decoded) << path;
    }
}

TEST_F(FullTextureLoaderTest, AStopLeavesTheDecodeInFlightAndDropsItsResult) {
    const std::string large = files::flatPng(9000, 9000);  // DevIL takes a good half second
    leftToItsWorker = new FullTextureLoader(1);
    FullTextureLoader& loader = *leftToItsWorker;
    loader.replaceQueue({jobFor(large)});
    ASSERT_TRUE(waitUntil([&] { return loader.decodesInFlight() != 0; }));
    EXPECT_FALSE(loader.stopWithoutWaiting()) << "the stop waited for the decode";
    EXPECT_NE(loader.decodesInFlight(), 0u) << "the decode had ended when the stop returned";
    ASSERT_TRUE(waitUntil([&] { return loader.decodesInFlight() == 0; }));
    std::lock_guard<std::mutex> lock(loader.mutex);
    EXPECT_TRUE(loader.finished.empty()) << "a result no one uploads was kept";
}

// Every worker of the pool decoding, held at DevIL's lock until the stop has returned.
TEST_F(FullTextureLoaderTest, AStopLeavesEveryDecodeInFlightAndDropsTheirResults) {
    RunFolder folder;
    writeNoisePpm("small.ppm", 64, 48, 13);
    const std::string path = fs::absolute("small.ppm").string();
    leftToItsWorkers = new FullTextureLoader(3);
    FullTextureLoader& loader = *leftToItsWorkers;
    {
        std::unique_lock<std::mutex> devil(devilMutex());
        loader.replaceQueue({jobFor(path, 1), jobFor(path, 2), jobFor(path, 3), jobFor(path, 4)});
        ASSERT_TRUE(waitUntil([&] { return loader.decodesInFlight() == 3; }));
        // On a thread of its own, so that a stop which waits is seen, not waited for with it.
        std::future<bool> stop = std::async(std::launch::async, [&] { return loader.stopWithoutWaiting(); });
        const bool returned = stop.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(returned) << "the stop waited for the decodes";
        if (returned) {
            EXPECT_FALSE(stop.get()) << "the stop said every worker had ended";
            EXPECT_EQ(loader.decodesInFlight(), 3u) << "a decode had ended when the stop returned";
        }
    }
    ASSERT_TRUE(waitUntil([&] { return loader.decodesInFlight() == 0; }));
    std::lock_guard<std::mutex> lock(loader.mutex);
    EXPECT_TRUE(loader.finished.empty()) << "a result no one uploads was kept";
    EXPECT_TRUE(loader.queue.empty()) << "a job was begun after the stop";
}

TEST_F(FullTextureLoaderTest, WorkersBetweenJobsAreJoinedAtOnce) {
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        FullTextureLoader loader(threads);
        loader.replaceQueue({jobFor(files::flatPng(64, 64))});
        ASSERT_TRUE(waitUntil([&] { return loader.idle() || !loader.takeFinished().empty(); }));
        EXPECT_TRUE(loader.stopWithoutWaiting());
        ASSERT_EQ(loader.workers.size(), threads);
        for (const std::thread& worker : loader.workers) EXPECT_FALSE(worker.joinable());
    }
}

// The most needed first: one worker, held until the queue is in, takes the jobs in its order.
TEST_F(FullTextureLoaderTest, TheMostNeededJobIsBegunFirst) {
    RunFolder folder;
    writeNoisePpm("small.ppm", 64, 48, 14);
    const std::string path = fs::absolute("small.ppm").string();
    FullTextureLoader loader(1);
    {
        std::unique_lock<std::mutex> devil(devilMutex());
        loader.replaceQueue({jobFor(path, 9)});
        ASSERT_TRUE(waitUntil([&] { return loader.decodesInFlight() == 1; }));
        loader.replaceQueue({jobFor(path, 3), jobFor(path, 1), jobFor(path, 2)});
    }
    const std::vector<LevelResult> results = collect(loader, 4);
    ASSERT_EQ(results.size(), 4u);
    const unsigned long order[] = {9, 3, 1, 2};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(results[i].serial, order[i]) << i;
}
