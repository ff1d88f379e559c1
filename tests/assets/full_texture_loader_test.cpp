// The full-texture worker stops without waiting for a decode in flight: the stop returns while
// the decode goes on, and what it decodes is dropped. A worker between jobs is joined at once.
#include "assets/full_texture_loader.h"

#include <IL/il.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "flat_images.h"

namespace {

struct FullTextureLoaderTest : ::testing::Test {
    static void SetUpTestSuite() { ilInit(); }
};

LevelJob jobFor(const std::string& path) {
    LevelJob job;
    job.serial = 7;
    job.stamp.read(path.c_str());
    job.sideLimit = 2048;
    return job;
}

bool waitUntil(const std::function<bool()>& condition) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120); std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        if (condition()) return true;
    return false;
}

// A worker left decoding still uses its loader: it is kept to the end of the process.
FullTextureLoader* leftToItsWorker = nullptr;

}  // namespace

TEST_F(FullTextureLoaderTest, AStopLeavesTheDecodeInFlightAndDropsItsResult) {
    const std::string large = files::flatPng(9000, 9000);  // DevIL takes a good half second
    leftToItsWorker = new FullTextureLoader();
    FullTextureLoader& loader = *leftToItsWorker;
    loader.replaceQueue({jobFor(large)});
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(loader.mutex);
        return loader.inFlight != 0;
    }));
    EXPECT_FALSE(loader.stopWithoutWaiting()) << "the stop waited for the decode";
    {
        std::lock_guard<std::mutex> lock(loader.mutex);
        EXPECT_NE(loader.inFlight, 0u) << "the decode had ended when the stop returned";
    }
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(loader.mutex);
        return loader.inFlight == 0;
    }));
    std::lock_guard<std::mutex> lock(loader.mutex);
    EXPECT_TRUE(loader.finished.empty()) << "a result no one uploads was kept";
}

TEST_F(FullTextureLoaderTest, AWorkerBetweenJobsIsJoinedAtOnce) {
    FullTextureLoader loader;
    loader.replaceQueue({jobFor(files::flatPng(64, 64))});
    ASSERT_TRUE(waitUntil([&] { return loader.idle() || !loader.takeFinished().empty(); }));
    EXPECT_TRUE(loader.stopWithoutWaiting());
    EXPECT_FALSE(loader.worker.joinable());
}
