// The overview decoders: a folder decoded by the pool gives, file by file, the very chains and
// reports one decode at a time gives; its workers stay within their window of files ahead of the
// one taken; files changed or removed while it decodes end as results or reports, never as a
// crash; and a stop leaves a decode in flight to finish alone.
#include "assets/decode_pool.h"

#include <IL/il.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "decode_fixtures.h"
#include "flat_images.h"
#include "run_folder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

struct DecodePoolTest : ::testing::Test {
    static void SetUpTestSuite() { ilInit(); }
};

// A pool left decoding still uses its record: it is kept to the end of the process.
DecodePool* leftToItsWorkers = nullptr;

}  // namespace

// Each file three times over, more files than threads and a window smaller than both.
TEST_F(DecodePoolTest, AFolderDecodedByThePoolEqualsItsFilesDecodedOneAtATime) {
    RunFolder folder;
    const std::vector<std::string> kinds = mixedFolder();
    std::vector<std::string> paths;
    for (int round = 0; round < 3; ++round) paths.insert(paths.end(), kinds.begin(), kinds.end());

    testing::internal::CaptureStdout();
    std::vector<DecodedOverview> pooled;
    {
        DecodePool pool;
        pool.start(paths, 512, 6, 4);
        for (std::size_t i = 0; i < paths.size(); ++i) pooled.push_back(pool.take(i));
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a report was written before its file was taken";

    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        std::string report;
        const DecodedTexture alone = decodeTextureChain(paths[i].c_str(), 512, JpegDecoding::Reduced, 0, &report);
        const bool broken = paths[i].find("broken") != std::string::npos;
        EXPECT_EQ(pooled[i].decoded.decoded, !broken);
        EXPECT_EQ(pooled[i].decoded.decoded, alone.decoded);
        EXPECT_EQ(pooled[i].failureReport, report);
        EXPECT_EQ(pooled[i].failureReport.empty(), !broken);
        EXPECT_TRUE(pooled[i].shareable);
        EXPECT_EQ(pooled[i].stamp.path, paths[i]);
        expectSameChain(pooled[i].decoded.chain, alone.chain);
    }
    EXPECT_LT(pooled[0].decoded.image.width, 1401) << "the large JPEG was not decoded at all";
    EXPECT_EQ(pooled[0].decoded.chain.levels[0].width, 512);
}

// Nothing taken: the workers decode the window's files and then wait; each take lets one more begin.
TEST_F(DecodePoolTest, TheWorkersStayWithinTheirWindowAheadOfTheFileTaken) {
    RunFolder folder;
    writeNoisePpm("small.ppm", 64, 48, 3);
    std::vector<std::string> paths(20, fs::absolute("small.ppm").string());
    DecodePool pool;
    pool.start(paths, 512, 4, 3);
    auto settled = [&](std::size_t ready) {
        return waitUntil([&] {
            std::lock_guard<std::mutex> lock(pool.mutex);
            std::size_t count = 0;
            for (const DecodedOverview& result : pool.results) count += result.ready;
            return pool.decoding == 0 && count >= ready;
        });
    };
    ASSERT_TRUE(settled(3));
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        EXPECT_EQ(pool.nextToDecode, 3u) << "the workers went beyond their window";
    }
    EXPECT_TRUE(pool.take(0).decoded.decoded);
    ASSERT_TRUE(settled(3));
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        EXPECT_EQ(pool.nextToDecode, 4u);
    }
    for (std::size_t i = 1; i < paths.size(); ++i) EXPECT_TRUE(pool.take(i).decoded.decoded) << i;
}

// Another program rewrites, cuts short, removes and brings back the files while they decode.
TEST_F(DecodePoolTest, FilesChangedOrRemovedDuringDecodingEndAsResultsOrReports) {
    RunFolder folder;
    writeNoisePpm("noise.ppm", 800, 600, 4);
    ASSERT_TRUE(run("convert noise.ppm -quality 90 good.jpg && convert noise.ppm good.png"));
    const std::string jpeg = files::readFile("good.jpg"), png = files::readFile("good.png");
    std::vector<std::string> paths;
    for (int i = 0; i < 60; ++i) {
        const std::string path = fs::absolute("file" + std::to_string(i) + (i % 2 ? ".png" : ".jpg")).string();
        files::writeFile(path, i % 2 ? png : jpeg);
        paths.push_back(path);
    }
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (unsigned step = 0; !done; ++step) {
            const std::string& path = paths[step % paths.size()];
            const std::string& bytes = step % 2 ? png : jpeg;
            std::error_code ignored;
            switch (step % 4) {
                case 0: files::writeFile(path, bytes.substr(0, bytes.size() / 3)); break;
                case 1: fs::remove(path, ignored); break;
                case 2: files::writeFile(path, "no longer a picture"); break;
                default: files::writeFile(path + ".new", bytes); fs::rename(path + ".new", path, ignored);
            }
        }
    });
    std::size_t decoded = 0, reported = 0;
    {
        DecodePool pool;
        pool.start(paths, 512, 6, 8);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            DecodedOverview result = pool.take(i);
            EXPECT_EQ(result.decoded.decoded, result.failureReport.empty()) << paths[i];
            EXPECT_EQ(result.decoded.decoded, !result.decoded.chain.levels.empty()) << paths[i];
            (result.decoded.decoded ? decoded : reported) += 1;
        }
    }
    done = true;
    changer.join();
    EXPECT_EQ(decoded + reported, paths.size());
    EXPECT_GT(reported, 0u) << "no file was changed while it was read";
}

TEST_F(DecodePoolTest, AStopLeavesADecodeInFlightAndDropsEveryResult) {
    const std::string large = files::flatPng(5000, 5000);  // long enough to be caught decoding
    RunFolder folder;
    writeNoisePpm("small.ppm", 64, 48, 5);
    leftToItsWorkers = new DecodePool();
    DecodePool& pool = *leftToItsWorkers;
    pool.start({fs::absolute("small.ppm").string(), large, large}, 512, 2, 8);
    ASSERT_TRUE(pool.waitFor(0, 120000));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(pool.mutex);
        return pool.decoding > 0;
    }));
    EXPECT_FALSE(pool.stopWithoutWaiting()) << "the stop waited for the decode";
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        EXPECT_GT(pool.decoding, 0u) << "the decodes had ended when the stop returned";
        EXPECT_FALSE(pool.results[0].ready) << "a result was kept";
    }
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(pool.mutex);
        return pool.decoding == 0;
    }));
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (const DecodedOverview& result : pool.results) EXPECT_FALSE(result.ready) << "a result came in after the stop";
}
