// The overview decoders: a folder decoded by the pool gives, file by file, the very chains and
// reports one overview at a time gives, with the shared thumbnails in every state they are
// found in, and leaves the same thumbnails behind; a second opening reads them instead of
// decoding; workers writing one thumbnail at once leave one valid file; its workers stay within
// their window of files ahead of the one taken; files changed or removed while it decodes end as
// results or reports, never as a crash; and a stop leaves a decode in flight to finish alone.
#include "assets/decode_pool.h"

#include <IL/il.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assets/thumbnail_cache.h"
#include "decode_fixtures.h"
#include "flat_images.h"
#include "run_folder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Every test in a thumbnail cache of its own, which the workers write.
struct DecodePoolTest : ::testing::Test {
    std::optional<std::string> cacheBefore;
    std::string cacheHome;

    static void SetUpTestSuite() { ilInit(); }
    void SetUp() override {
        if (const char* before = std::getenv("XDG_CACHE_HOME")) cacheBefore = before;
        std::string made = (fs::temp_directory_path() / "decode-pool-cache-XXXXXX").string();
        ASSERT_NE(mkdtemp(made.data()), nullptr);
        cacheHome = made;
        useCache(cacheHome);
    }
    void TearDown() override {
        if (cacheBefore)
            setenv("XDG_CACHE_HOME", cacheBefore->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        std::error_code ignored;
        fs::remove_all(cacheHome, ignored);
    }
    static void useCache(const std::string& home) { setenv("XDG_CACHE_HOME", home.c_str(), 1); }
};

// A pool left decoding still uses its record: it is kept to the end of the process.
DecodePool* leftToItsWorkers = nullptr;

// One file's overview as the GL thread makes it without the pool, its thumbnail written when due.
DecodedOverview overviewAlone(const std::string& path) {
    DecodedOverview alone;
    alone.shareable = alone.stamp.read(path.c_str());
    alone.overview = makeOverview(alone.stamp, path.c_str(), 512, true, alone.shareable, &alone.failureReport);
    if (alone.overview.thumbnailDue) writeOverviewThumbnail(pendingThumbnailOf(alone.stamp, alone.overview));
    return alone;
}

std::vector<DecodedOverview> pooledOverviews(const std::vector<std::string>& paths, unsigned threads,
                                             std::size_t ahead) {
    std::vector<DecodedOverview> pooled;
    DecodePool pool;
    pool.start(paths, 512, threads, ahead);
    for (std::size_t i = 0; i < paths.size(); ++i) pooled.push_back(pool.take(i));
    return pooled;  // the pool ended: its thumbnails are written
}

void expectSameOverview(const DecodedOverview& pooled, const DecodedOverview& alone) {
    EXPECT_EQ(pooled.overview.decoded, alone.overview.decoded);
    EXPECT_EQ(int(pooled.overview.from), int(alone.overview.from));
    EXPECT_EQ(pooled.overview.image.width, alone.overview.image.width);
    EXPECT_EQ(pooled.overview.image.height, alone.overview.image.height);
    EXPECT_FALSE(pooled.overview.thumbnailDue) << "left to the GL thread";
    EXPECT_EQ(pooled.failureReport, alone.failureReport);
    EXPECT_EQ(pooled.shareable, alone.shareable);
    EXPECT_EQ(pooled.stamp.path, alone.stamp.path);
    expectSameChain(pooled.overview.chain, alone.overview.chain);
}

// Every file under the folder, by its name there, with its bytes.
std::map<std::string, std::string> filesUnder(const std::string& folder) {
    std::map<std::string, std::string> found;
    if (!fs::is_directory(folder)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            found[fs::relative(entry.path(), folder).string()] = files::readFile(entry.path().string());
    return found;
}

// A thumbnail of the file as stamped, `stamp` changed by the caller to what the planter believed.
void plantThumbnail(const FileStamp& stamp, ThumbnailSize size, int width, int height, int imageWidth,
                    int imageHeight) {
    Thumbnail white;
    white.width = width, white.height = height, white.imageWidth = imageWidth, white.imageHeight = imageHeight;
    white.rgb.assign(std::size_t(width) * height * 3, 255);
    ASSERT_TRUE(writeThumbnail(stamp, size, white));
}

FileStamp stampOf(const std::string& path) {
    FileStamp stamp;
    EXPECT_TRUE(stamp.read(path.c_str()));
    return stamp;
}

// A JPEG of seeded noise larger than the overview, so that it earns a thumbnail.
std::string writeNoiseJpeg(const std::string& name, unsigned seed) {
    writeNoisePpm("noise.ppm", 1400, 1000, seed);
    EXPECT_TRUE(run("convert noise.ppm -quality 85 " + name));
    return fs::absolute(name).string();
}

}  // namespace

// Each file three times over, more files than threads and a window smaller than both. No thumbnail
// can be written here, so that no repeat of a file reads the thumbnail of its first: every file decodes.
TEST_F(DecodePoolTest, AFolderDecodedByThePoolEqualsItsFilesDecodedOneAtATime) {
    useCache("/dev/null");
    RunFolder folder;
    const std::vector<std::string> kinds = mixedFolder();
    std::vector<std::string> paths;
    for (int round = 0; round < 3; ++round) paths.insert(paths.end(), kinds.begin(), kinds.end());

    testing::internal::CaptureStdout();
    const std::vector<DecodedOverview> pooled = pooledOverviews(paths, 6, 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a report was written before its file was taken";

    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        const DecodedOverview alone = overviewAlone(paths[i]);
        const DecodedTexture decoded = decodeTextureChain(paths[i].c_str(), 512, JpegDecoding::Reduced);
        const bool broken = paths[i].find("broken") != std::string::npos;
        EXPECT_EQ(pooled[i].overview.decoded, !broken);
        EXPECT_EQ(int(pooled[i].overview.from), int(OverviewFrom::Decode));
        EXPECT_EQ(pooled[i].failureReport.empty(), !broken);
        EXPECT_TRUE(pooled[i].shareable);
        expectSameOverview(pooled[i], alone);
        expectSameChain(pooled[i].overview.chain, decoded.chain);
    }
    EXPECT_LT(pooled[0].overview.image.width, 1401) << "the large JPEG was not decoded at all";
    EXPECT_EQ(pooled[0].overview.chain.levels[0].width, 512);
}

// The same folder and the same thumbnails in two caches, opened by the pool in one and one file at
// a time in the other: the same overviews from the same sources, and the same thumbnails after.
TEST_F(DecodePoolTest, WithThumbnailsInEveryStateThePoolEqualsOneOverviewAtATime) {
    RunFolder folder;
    writeNoisePpm("small.ppm", 300, 200, 7);
    ASSERT_TRUE(run("convert small.ppm small.jpg"));
    files::writeFile("broken.jpg", "not a picture at all");
    const struct {
        const char* name;
        OverviewFrom from;
        void (*plant)(FileStamp stamp);  // nullptr: no thumbnail
    } cases[] = {
        {"valid.jpg", OverviewFrom::XLargeThumbnail,
         [](FileStamp stamp) { plantThumbnail(stamp, ThumbnailSize::XLarge, 512, 366, 1400, 1000); }},
        {"stale.jpg", OverviewFrom::Decode,
         [](FileStamp stamp) {
             stamp.modifiedSeconds -= 5;
             plantThumbnail(stamp, ThumbnailSize::XLarge, 512, 366, 1400, 1000);
         }},
        {"rewritten-within-a-second.jpg", OverviewFrom::Decode,
         [](FileStamp stamp) {
             stamp.modifiedNanoseconds = (stamp.modifiedNanoseconds + 1) % 1000000000;
             plantThumbnail(stamp, ThumbnailSize::XLarge, 512, 366, 1400, 1000);
         }},
        {"wrong-uri.jpg", OverviewFrom::Decode,
         [](FileStamp stamp) {
             const std::string own = thumbnailPath(stamp.path, ThumbnailSize::XLarge);
             stamp.path += ".elsewhere";
             plantThumbnail(stamp, ThumbnailSize::XLarge, 512, 366, 1400, 1000);
             fs::rename(thumbnailPath(stamp.path, ThumbnailSize::XLarge), own);
         }},
        {"another-programs-small.jpg", OverviewFrom::Decode,  // no sides of the image: it is its own 128
         [](FileStamp stamp) { plantThumbnail(stamp, ThumbnailSize::XLarge, 128, 91, 0, 0); }},
        {"large-only.jpg", OverviewFrom::LargeThumbnail,
         [](FileStamp stamp) { plantThumbnail(stamp, ThumbnailSize::Large, 256, 183, 1400, 1000); }},
        {"none.jpg", OverviewFrom::Decode, nullptr},
        {"small.jpg", OverviewFrom::Decode, nullptr},
        {"broken.jpg", OverviewFrom::Decode, nullptr},
    };
    std::vector<std::string> paths;
    for (unsigned i = 0; i < std::size(cases); ++i)
        paths.push_back(std::string(cases[i].name) == "small.jpg" || std::string(cases[i].name) == "broken.jpg"
                            ? fs::absolute(cases[i].name).string()
                            : writeNoiseJpeg(cases[i].name, 10 + i));
    const std::string poolCache = cacheHome + "/pool", aloneCache = cacheHome + "/alone";
    for (const std::string& cache : {poolCache, aloneCache}) {
        useCache(cache);
        for (unsigned i = 0; i < std::size(cases); ++i)
            if (cases[i].plant) cases[i].plant(stampOf(paths[i]));
    }
    ASSERT_EQ(filesUnder(poolCache), filesUnder(aloneCache));

    useCache(poolCache);
    const std::vector<DecodedOverview> pooled = pooledOverviews(paths, 4, 3);
    useCache(aloneCache);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(int(pooled[i].overview.from), int(cases[i].from));
        expectSameOverview(pooled[i], overviewAlone(paths[i]));
    }
    const std::map<std::string, std::string> written = filesUnder(poolCache);
    EXPECT_EQ(written, filesUnder(aloneCache)) << "the thumbnails left behind differ";
    EXPECT_EQ(written.size(), 8u) << "six x-large, the large one and the failure";
}

// The first opening decodes every file and leaves thumbnails; the second decodes none and gives
// overviews of the same sides (their texels are the thumbnail's, a second scaling of the first's).
TEST_F(DecodePoolTest, ASecondOpeningReadsTheThumbnailsTheFirstWrote) {
    RunFolder folder;
    std::vector<std::string> paths;
    for (unsigned i = 0; i < 8; ++i) paths.push_back(writeNoiseJpeg("photo" + std::to_string(i) + ".jpg", 20 + i));
    const std::vector<DecodedOverview> first = pooledOverviews(paths, 4, 4);
    const std::vector<DecodedOverview> second = pooledOverviews(paths, 4, 4);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(int(first[i].overview.from), int(OverviewFrom::Decode));
        EXPECT_EQ(int(second[i].overview.from), int(OverviewFrom::XLargeThumbnail)) << "decoded again";
        EXPECT_EQ(second[i].overview.image.width, first[i].overview.image.width);
        EXPECT_EQ(second[i].overview.image.height, first[i].overview.image.height);
        ASSERT_EQ(second[i].overview.chain.levels.size(), first[i].overview.chain.levels.size());
        EXPECT_EQ(second[i].overview.chain.levels[0].width, first[i].overview.chain.levels[0].width);
        EXPECT_EQ(second[i].overview.chain.levels[0].height, first[i].overview.chain.levels[0].height);
    }
}

// One file many times over, all decoded at once: one thumbnail, whole and valid, and no temporary left.
TEST_F(DecodePoolTest, WorkersWritingOneThumbnailAtOnceLeaveOneValidFile) {
    RunFolder folder;
    const std::string photo = writeNoiseJpeg("photo.jpg", 30);
    const std::vector<DecodedOverview> pooled = pooledOverviews(std::vector<std::string>(24, photo), 8, 24);
    std::size_t decodes = 0;
    for (const DecodedOverview& result : pooled) decodes += result.overview.from == OverviewFrom::Decode;
    EXPECT_GT(decodes, 1u) << "no two workers decoded it at once";
    const std::map<std::string, std::string> written = filesUnder(cacheHome + "/thumbnails");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.begin()->first, "x-large/" + thumbnailFileName(thumbnailUri(photo)));
    const Thumbnail read = readThumbnail(stampOf(photo), ThumbnailSize::XLarge);
    EXPECT_TRUE(read.found);
    EXPECT_EQ(read.width, 512);
    EXPECT_EQ(read.imageWidth, 1400);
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
    EXPECT_TRUE(pool.take(0).overview.decoded);
    ASSERT_TRUE(settled(3));
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        EXPECT_EQ(pool.nextToDecode, 4u);
    }
    for (std::size_t i = 1; i < paths.size(); ++i) EXPECT_TRUE(pool.take(i).overview.decoded) << i;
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
            EXPECT_EQ(result.overview.decoded, result.failureReport.empty()) << paths[i];
            EXPECT_EQ(result.overview.decoded, !result.overview.chain.levels.empty()) << paths[i];
            (result.overview.decoded ? decoded : reported) += 1;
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
