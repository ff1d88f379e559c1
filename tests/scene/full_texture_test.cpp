// Full textures: a large image is first an overview of at most 512 texels;
// a document of it standing large on screen gets the image's full-size
// texture, decoded off the GL thread, and shows what the overview cannot;
// full textures stay within their byte budget, the least recently needed
// giving way; a file changed since its overview is not mixed into it; the
// last document's going deletes both textures.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "assets/texture_registry.h"
#include "flat_images.h"
#include "run_folder.h"
#include "scene_test_support.h"

namespace {

namespace fs = std::filesystem;

// 2048 x 1024, grey-scale columns alternating black and white: any texture
// smaller than the image averages them to an even grey, the full one shows them.
std::string writeColumns(const fs::path& path, int width = 2048, int height = 1024) {
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(files::writeJpegRows(path, width, height, JCS_GRAYSCALE, 100, files::JpegCoding::Baseline,
                                     [width](int, JSAMPLE* row) {
                                         for (int x = 0; x < width; ++x) row[x] = x % 2 ? 255 : 0;
                                     }));
    return path;
}

GLint levelWidth(GLuint texture) {
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    return width;
}

// The largest difference between neighbouring pixels along a row through
// the window's centre.
int rowContrast(const GlTest::Region& row) {
    int largest = 0;
    for (int x = 1; x < row.width; ++x) largest = std::max(largest, std::abs(row.at(row.x + x, row.y).r - row.at(row.x + x - 1, row.y).r));
    return largest;
}

struct FullTextureTest : SceneTest {
    RunFolder folder;
    TextureRegistry& registry = theTextureRegistry();
    std::size_t budgetBefore = registry.fullTextureByteBudget();

    static void SetUpTestSuite() { ilInit(); }
    ~FullTextureTest() override { registry.setFullTextureByteBudget(budgetBefore); }

    WorldObject* documentOf(const std::string& path, float z, float x = 0) {
        WorldObject* document = newDocument(&camera, x, 10, z, acquireSharedTexture(path.c_str()), true);
        scene.addObject(document);
        return document;
    }

    // Frames as the application draws them, until every full texture
    // planned has arrived.
    void settle() {
        renderFrame();
        registry.planLevels();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (registry.levelsPending() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (registry.uploadFinishedLevels()) {
                renderFrame();
                registry.planLevels();
            }
        }
        ASSERT_FALSE(registry.levelsPending());
        renderFrame();
        registry.planLevels();
    }

    const SharedTexture& shared(const WorldObject* document) { return *registry.find(document->texture); }
    int centreRowContrast() { return rowContrast(readRegion(0, centreY(), windowWidth(), 1)); }
};

// Seen from 1.5 units the document is more than twice the window's height;
// from 40, a tenth of it.
TEST_F(FullTextureTest, ADocumentShownLargeGetsItsFullTextureAndShowsWhatTheOverviewCannot) {
    placeCamera(camera, 0, 10, 0, 90, 0);
    WorldObject* document = documentOf(writeColumns(fs::path(folder.path) / "columns.jpg"), 40);
    EXPECT_EQ(levelWidth(shared(document).overviewName), 512) << "decoded as an overview";
    EXPECT_EQ(levelWidth(document->texture), 128) << "and its far level";
    EXPECT_FLOAT_EQ(document->shapeHeight, 0.5f) << "shaped by the image, not the overview";
    const unsigned long loads = registry.counts().fullTextureLoads;

    settle();
    EXPECT_EQ(shared(document).fullTextureName, 0u) << "small on screen: the overview is all it needs";
    EXPECT_EQ(registry.counts().fullTextureLoads, loads);

    document->z = 1.5f;
    renderFrame();
    EXPECT_LT(centreRowContrast(), 16) << "the overview's columns are an even grey";
    settle();
    ASSERT_NE(shared(document).fullTextureName, 0u);
    EXPECT_EQ(levelWidth(shared(document).fullTextureName), 2048);
    EXPECT_EQ(registry.counts().fullTextureLoads, loads + 1);
    EXPECT_GT(centreRowContrast(), 100) << "the full texture shows the image's own columns";

    // Back to a size between the two thresholds: it keeps what it has.
    document->z = 10;
    settle();
    EXPECT_NE(shared(document).fullTextureName, 0u);
    EXPECT_EQ(registry.counts().fullTextureLoads, loads + 1);

    const GLuint detail = shared(document).fullTextureName;
    const std::size_t held = registry.counts().fullTextureBytesHeld;
    scene.deleteObject(document);
    EXPECT_FALSE(glIsTexture(detail)) << "deleted with the last document";
    EXPECT_EQ(registry.counts().fullTextureBytesHeld, held - 2048 * 1024 * 4 * 4 / 3);
}

// Squares of 64 x 48 pixels in distinct greys: each level of the overview
// down to the far level's 128 shows them, so a level drawn where another
// was tells in the pixels.
std::string writeSquares(const fs::path& path) {
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(files::writeJpegRows(path, 2048, 1024, JCS_GRAYSCALE, 95, files::JpegCoding::Baseline,
                                     [](int y, JSAMPLE* row) {
                                         for (int x = 0; x < 2048; ++x) row[x] = JSAMPLE((x / 64 * 37 + y / 48 * 53) % 256);
                                     }));
    return path;
}

// The overview comes when its document stands larger than the far level can
// show, stays down to the lower figure and goes below it; far off, the far
// level draws exactly what the overview drew.
TEST_F(FullTextureTest, AFarDocumentDrawsItsFarLevelAndItsOverviewFollowsItsSizeWithHysteresis) {
    placeCamera(camera, 0, 10, 0, 90, 0);
    WorldObject* document = documentOf(writeSquares(fs::path(folder.path) / "squares.jpg"), 10);
    ASSERT_NE(shared(document).farName, 0u);
    ASSERT_NE(shared(document).overviewName, 0u) << "the loading pass's overview is held until a frame planned";
    renderFrame();
    const float pixelsAtTen = shared(document).shownPixels;
    ASSERT_GT(pixelsAtTen, 0.f);
    registry.forgetShownSizes();  // a measure, not yet a plan
    auto depthFor = [&](float pixels) { return 10 * pixelsAtTen / pixels; };

    // Small on screen, drawn by the overview just loaded and then by the far level alone.
    document->z = depthFor(80);
    renderFrame();
    const GlTest::Region byOverview = readRegion(0, 0, windowWidth(), windowHeight());
    registry.planLevels();
    ASSERT_EQ(shared(document).overviewName, 0u);
    renderFrame();
    const GlTest::Region byFarLevel = readRegion(0, 0, windowWidth(), windowHeight());
    EXPECT_TRUE(byOverview.rgba == byFarLevel.rgba) << "the far level draws the overview's own pixels";

    const struct {
        float pixels;
        bool overview;
        const char* why;
    } steps[] = {
        {0.8f * kOverviewFromPixels, false, "between the figures without it: none comes"},
        {1.2f * kOverviewFromPixels, true, "larger: the overview comes"},
        {0.8f * kOverviewFromPixels, true, "between the figures with it: it stays"},
        {1.2f * kOverviewDownToPixels, true, "just above the lower figure: it stays"},
        {0.8f * kOverviewDownToPixels, false, "below the lower figure: it goes"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.why);
        document->z = depthFor(step.pixels);
        settle();
        EXPECT_EQ(shared(document).overviewName != 0, step.overview);
        EXPECT_EQ(registry.drawnName(document->texture), step.overview ? shared(document).overviewName : shared(document).farName);
        EXPECT_EQ(shared(document).fullTextureName, 0u);
    }
    EXPECT_EQ(registry.counts().overviewBytesHeld, 0u);
}

// A file's need is its largest document's, wherever that stands among the file's others; and
// between the two thresholds a document keeps what it has but gets nothing new.
TEST_F(FullTextureTest, AFileNeedsWhatItsLargestDocumentNeedsAndBetweenTheThresholdsNothingStarts) {
    placeCamera(camera, 0, 10, 0, 90, 0);
    WorldObject* between = documentOf(writeColumns(fs::path(folder.path) / "between.jpg"), 10);
    const std::string shared2 = writeColumns(fs::path(folder.path) / "shared.jpg");
    documentOf(shared2, 40, 3);  // the small one first in the world's order
    WorldObject* large = documentOf(shared2, 1.5f);
    settle();
    EXPECT_EQ(shared(between).fullTextureName, 0u) << "between the thresholds without a full texture: none starts";
    EXPECT_NE(shared(large).fullTextureName, 0u) << "the larger of the file's two documents needs the full texture";
}

// Room for two: the two largest on screen load; once the nearest stands far
// off, the third takes its place and the budget is never exceeded.
TEST_F(FullTextureTest, FullTexturesStayWithinTheirBudgetTheLeastRecentlyNeededGivingWay) {
    const std::size_t one = 2048 * 1024 * 4 * 4 / 3;
    registry.setFullTextureByteBudget(registry.counts().fullTextureBytesHeld + 2 * one);
    placeCamera(camera, 0, 10, 0, 90, 0);
    const std::string image = writeColumns(fs::path(folder.path) / "a.jpg");
    std::vector<WorldObject*> documents;
    const float depths[] = {4, 5, 6};
    for (int i = 0; i < 3; ++i) {
        const fs::path copy = fs::path(folder.path) / ("copy-" + std::to_string(i) + ".jpg");
        fs::copy_file(image, copy);
        documents.push_back(documentOf(copy, depths[i], float(i - 1) * 3.2f));
    }
    settle();
    EXPECT_NE(shared(documents[0]).fullTextureName, 0u);
    EXPECT_NE(shared(documents[1]).fullTextureName, 0u);
    EXPECT_EQ(shared(documents[2]).fullTextureName, 0u) << "no room for the smallest on screen";
    EXPECT_LE(registry.counts().fullTextureBytesHeld, registry.fullTextureByteBudget());

    documents[0]->z = 60;
    settle();
    EXPECT_EQ(shared(documents[0]).fullTextureName, 0u) << "far off, it gave way";
    EXPECT_NE(shared(documents[1]).fullTextureName, 0u);
    EXPECT_NE(shared(documents[2]).fullTextureName, 0u);
    EXPECT_LE(registry.counts().fullTextureBytesHeld, registry.fullTextureByteBudget());
}

// Rewritten after its overview was made: the document keeps its overview, and
// the file is not read again at every frame.
TEST_F(FullTextureTest, AFileChangedSinceItsOverviewKeepsTheOverview) {
    placeCamera(camera, 0, 10, 0, 90, 0);
    const fs::path path = fs::path(folder.path) / "changing.jpg";
    WorldObject* document = documentOf(writeColumns(path), 1.5f);
    fs::remove(path);
    writeColumns(path, 2048, 2048);
    const unsigned long loads = registry.counts().fullTextureLoads;
    settle();
    EXPECT_EQ(shared(document).fullTextureName, 0u);
    EXPECT_TRUE(shared(document).fullTextureFailed);
    EXPECT_EQ(registry.counts().fullTextureLoads, loads);
    settle();
    EXPECT_FALSE(registry.levelsPending());
}

}  // namespace
