// The desktop's shared thumbnails: a photograph's overview is written as a
// thumbnail other programs can read (a PNG named by the MD5 of the file's
// URI, with its URI and modification time, private to the user); a valid
// one is read instead of decoding the file, a stale or damaged one is not
// and is replaced; the cache is where XDG_CACHE_HOME says; nothing inside
// the cache is thumbnailed; failures are recorded; images no larger than
// their overview (the run folder's) neither read nor write thumbnails.
#include "assets/thumbnail_cache.h"

#include <IL/il.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assets/texture_registry.h"
#include "assets/texture_loader.h"
#include "flat_images.h"
#include "gl_test.h"
#include "pdf_files.h"
#include "run_folder.h"

namespace {

namespace fs = std::filesystem;

// A PNG read chunk by chunk, apart from the code under test: its sides and
// its text chunks.
struct PngFacts {
    // Set only when the walk reaches an IEND chunk, so a file cut short keeps false even if its
    // sides and some texts were read.
    bool png = false;
    std::uint32_t width = 0, height = 0;
    // Keyed by keyword. Looking up a missing keyword with [] adds an empty string, so an absent
    // text shows up as a failed comparison; it also means the facts a test looks into cannot be
    // const.
    std::map<std::string, std::string> texts;
};

// Needs four readable bytes, most significant first: 00 00 02 00 gives 512. Each byte is widened
// before its shift, so a high first byte cannot overflow a signed int.
std::uint32_t bigEndian(const unsigned char* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// A file that is missing, empty or without the PNG signature gives the default facts, with png
// false. The CRCs are skipped, not checked: this shows what the file says, not that a decoder
// would accept it.
PngFacts readPngFacts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PngFacts facts;
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin())) return facts;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes besides
    // the data. The loop condition makes sure that the length and type can be read.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = bigEndian(&bytes[at]);
        const std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
        // The length comes from the file itself, so it is held against the bytes there before the
        // data is touched. A truncated last chunk ends the walk here with png still false.
        if (at + 12 + length > bytes.size()) return facts;
        const unsigned char* data = &bytes[at + 8];
        if (type == "IHDR") {
            facts.width = bigEndian(data);
            facts.height = bigEndian(data + 4);
        } else if (type == "tEXt") {
            // The data is a keyword, a zero byte and the text, with no zero at the end, so the
            // string is built from the chunk's length.
            const std::string chunk(data, data + length);
            const std::size_t nul = chunk.find('\0');
            facts.texts[chunk.substr(0, nul)] = chunk.substr(nul + 1);
        } else if (type == "IEND") {
            facts.png = true;
        }
        // Steps over length, type, data and CRC: IHDR at 8 with its 13 bytes of data leads to the
        // next chunk at 33.
        at += 12 + length;
    }
    return facts;
}

// The mask drops the file type and keeps the permission bits, so a regular file's 0100600 becomes
// 0600. A file that cannot be examined gives 0, which matches none of the modes expected here.
unsigned modeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Whole seconds, the fraction dropped, which is the form the Thumb::MTime text is compared in.
long long modifiedSeconds(const std::string& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mtim.tv_sec;
}

// A photograph of a colour other than the thumbnail planted for it.
std::string writePhoto(const std::string& path, int width = 1920, int height = 1080, int grey = 60) {
    // Lets a test name a folder that does not exist yet, such as one inside the cache.
    fs::create_directories(fs::path(path).parent_path());
    // Greyscale has one sample a pixel, so a row is exactly width samples. EXPECT is used because
    // an ASSERT cannot leave a function that returns a value.
    EXPECT_TRUE(files::writeJpegRows(path, width, height, JCS_GRAYSCALE, 90, files::JpegCoding::Baseline,
                                     [&](int, JSAMPLE* row) { std::fill(row, row + width, JSAMPLE(grey)); }));
    // Must follow the write: canonical throws for a path that does not exist.
    return fs::canonical(path);
}

// Each test gets a cache of its own in the run folder, while the registry and the texture cache
// are shared by the whole process. That is why both ends of a test empty the texture cache, and
// why tests compare counts with earlier ones instead of with fixed numbers.
struct ThumbnailCacheTest : GlTest {
    RunFolder folder;
    TextureRegistry& registry = theTextureRegistry();
    // Empty when the variable was not set at all, which TearDown must tell from a variable set to
    // an empty string.
    std::optional<std::string> cacheBefore;
    // Built from folder, and root from this, so the three members must stay declared in this
    // order. Only names are made here: the folders do not exist until something writes to them.
    std::string cacheHome = folder.path + "/cache";
    std::string root = cacheHome + "/thumbnails";

    static void SetUpTestSuite() { ilInit(); }
    void SetUp() override {
        GlTest::SetUp();
        // Copied into a string before setenv, which may invalidate the pointer getenv gave.
        if (const char* before = std::getenv("XDG_CACHE_HOME")) cacheBefore = before;
        setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        // A texture kept from an earlier test could otherwise answer a share without any file
        // being read.
        theTextureCache().clear();
    }
    void TearDown() override {
        // A test that forgets a releaseSharedTexture fails here, not in some later test.
        EXPECT_EQ(registry.textureCount(), 0u) << "every share given back";
        theTextureCache().clear();
        if (cacheBefore)
            setenv("XDG_CACHE_HOME", cacheBefore->c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }

    // The file shown once and let go, so that the next share reads it
    // afresh; its thumbnail, written by the worker, in place.
    void showOnce(const std::string& path) {
        // The assertion below leaves only this function when it fails; the calling test goes on.
        const GLuint name = acquireSharedTexture(path.c_str());
        ASSERT_NE(name, kTextureLoadFailed);
        releaseSharedTexture(name);
        // The release alone is not enough: a texture still kept would answer the next share, and
        // neither the decodes nor the thumbnail reads would go up.
        theTextureCache().clear();
        waitForWrites();
    }
    // Polls until the registry has no levels pending. The deadline turns a worker that never
    // finishes into a failed test instead of a hanging one.
    void waitForWrites() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (registry.levelsPending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The loop ends either with the work done or with the time up; this tells the two apart.
        ASSERT_FALSE(registry.levelsPending());
    }
    // A white thumbnail for the file as it is now, as another program might have written it.
    void plantWhiteThumbnail(const std::string& path, ThumbnailSize size, int width, int height, int imageWidth,
                             int imageHeight) {
        // Taken from the file as it stands, so the file must be written before this call, and
        // changing it afterwards makes the planted thumbnail stale.
        FileStamp stamp;
        ASSERT_TRUE(stamp.read(path.c_str()));
        Thumbnail white;
        // The first pair is the thumbnail's own sides, the second the sides of the image it claims
        // to show.
        white.width = width, white.height = height, white.imageWidth = imageWidth, white.imageHeight = imageHeight;
        // Three bytes a pixel, 442368 for 512 x 288.
        white.rgb.assign(std::size_t(width) * height * 3, 255);
        ASSERT_TRUE(writeThumbnail(stamp, size, white));
    }
    std::string xLargeOf(const std::string& path) { return thumbnailPath(path, ThumbnailSize::XLarge); }
    // A missing folder gives an empty list, where the iterator would throw. The order is
    // unspecified, so callers compare counts or a single name.
    std::vector<std::string> filesIn(const std::string& folderPath) {
        std::vector<std::string> names;
        if (fs::is_directory(folderPath))
            for (const auto& entry : fs::directory_iterator(folderPath)) names.push_back(entry.path().filename());
        return names;
    }
    // The overview's top level, as the driver holds it.
    MipmapLevel overviewTop(GLuint name) {
        // A failed expectation does not stop a function that returns a value, so the same
        // condition is tested again before the pointer is used.
        const SharedTexture* shared = registry.find(name);
        EXPECT_TRUE(shared && shared->overviewName != 0);
        if (!shared || shared->overviewName == 0) return {};
        return MipmapChain::readFrom(shared->overviewName, 3, GL_RGB).levels.at(0);
    }
};

TEST_F(ThumbnailCacheTest, NamesAreTheMd5OfTheFilesEscapedUri) {
    EXPECT_EQ(thumbnailUri("/home/jens/photos/me.png"), "file:///home/jens/photos/me.png");
    // The MD5 is taken over the URI's text, so any difference in escaping gives another name, and
    // other programs would not find the thumbnail.
    EXPECT_EQ(thumbnailFileName("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
    // The two bytes of the UTF-8 letter are escaped one by one in upper-case hex, as are the
    // space, '#', '%' and '?'; the slashes stay.
    EXPECT_EQ(thumbnailUri("/tmp/a b/\xc3\xbc#%?.jpg"), "file:///tmp/a%20b/%C3%BC%23%25%3F.jpg");
    EXPECT_EQ(thumbnailUri("/tmp/\xff.jpg"), "file:///tmp/%FF.jpg") << "names are bytes, in any encoding";
}

TEST_F(ThumbnailCacheTest, APhotographsOverviewIsWrittenAsAThumbnailValidForEveryProgram) {
    // The space in the folder's name makes the escaping count in the written file too.
    const std::string photo = writePhoto(folder.path + "/holiday photos/beach.jpg");
    showOnce(photo);
    // Put together from the folder names instead of asking thumbnailPath, so that the layout
    // itself is tested.
    const std::string thumbnail = root + "/x-large/" + thumbnailFileName(thumbnailUri(photo));
    ASSERT_TRUE(fs::exists(thumbnail));
    PngFacts facts = readPngFacts(thumbnail);
    EXPECT_TRUE(facts.png);
    EXPECT_EQ(facts.width, 512u);
    // The longer side becomes 512, and 1080 * 512 / 1920 = 288.
    EXPECT_EQ(facts.height, 288u) << "the image's own proportions";
    EXPECT_EQ(facts.texts["Thumb::URI"], "file://" + folder.path + "/holiday%20photos/beach.jpg");
    EXPECT_EQ(facts.texts["Thumb::MTime"], std::to_string(modifiedSeconds(photo)));
    EXPECT_EQ(facts.texts["Thumb::Size"], std::to_string(fs::file_size(photo)));
    EXPECT_EQ(facts.texts["Thumb::Image::Width"], "1920");
    EXPECT_EQ(facts.texts["Thumb::Image::Height"], "1080");
    EXPECT_EQ(modeOf(thumbnail), 0600u);
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_EQ(modeOf(root + "/x-large"), 0700u);
    EXPECT_EQ(filesIn(root + "/x-large").size(), 1u) << "no temporary file left beside it";
}

// Stored lying on its side, shown upright: the thumbnail is of the image as
// shown, its dark left half on top.
TEST_F(ThumbnailCacheTest, AnExifTurnedPhotographsThumbnailIsTheImageAsShown) {
    const std::string photo = folder.path + "/turned.jpg";
    ASSERT_TRUE(files::writeJpegRows(photo, 1920, 1080, JCS_GRAYSCALE, 95, files::JpegCoding::Baseline,
                                     [](int, JSAMPLE* row) {
                                         for (int x = 0; x < 1920; ++x) row[x] = x < 960 ? 20 : 230;
                                     }));
    // Needs exiftool on the PATH. Orientation 6 means a quarter turn clockwise for display, which
    // brings the stored left edge to the top. It must run before the first showing, since it
    // rewrites the file.
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -n -Orientation=6 '" + photo + "'").c_str()), 0);
    showOnce(photo);
    PngFacts facts = readPngFacts(xLargeOf(photo));
    EXPECT_EQ(facts.width, 288u);
    EXPECT_EQ(facts.height, 512u);
    EXPECT_EQ(facts.texts["Thumb::Image::Width"], "1080");
    EXPECT_EQ(facts.texts["Thumb::Image::Height"], "1920");
    FileStamp stamp;
    ASSERT_TRUE(stamp.read(photo.c_str()));
    const Thumbnail thumbnail = readThumbnail(stamp, ThumbnailSize::XLarge);
    ASSERT_TRUE(thumbnail.found);
    // Row 100, column 144 of a 288-wide image. The halves meet at row 256, so rows 100 and 400 lie
    // well clear of the edge, and the limits of 60 and 190 leave room for JPEG error around 20 and
    // 230.
    EXPECT_LT(thumbnail.rgb[(100 * 288 + 144) * 3], 60) << "the top: the stored image's left";
    EXPECT_GT(thumbnail.rgb[(400 * 288 + 144) * 3], 190);
    const GLuint name = acquireSharedTexture(photo.c_str());
    const SharedTexture* shared = registry.find(name);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->imageWidth, 1080);
    EXPECT_EQ(shared->imageHeight, 1920);
    // The overview has power-of-two sides, so it is 256 wide where the thumbnail is 288.
    EXPECT_EQ(overviewTop(name).width, 256);
    EXPECT_EQ(overviewTop(name).height, 512);
    releaseSharedTexture(name);
}

// The thumbnail planted is white where the file is dark grey: the overview
// shows which was read.
TEST_F(ThumbnailCacheTest, AValidThumbnailIsReadInsteadOfDecodingTheFile) {
    const std::string photo = writePhoto(folder.path + "/photo.jpg");
    showOnce(photo);
    // Replaces the thumbnail showOnce has just written, which is finished because showOnce waits
    // for the worker.
    plantWhiteThumbnail(photo, ThumbnailSize::XLarge, 512, 288, 1920, 1080);

    const unsigned long decodes = registry.counts().decodes, reads = registry.counts().thumbnailReads;
    const GLuint name = acquireSharedTexture(photo.c_str());
    EXPECT_EQ(registry.counts().decodes, decodes) << "the file is not decoded";
    EXPECT_EQ(registry.counts().thumbnailReads, reads + 1);
    const MipmapLevel top = overviewTop(name);
    EXPECT_EQ(top.width, 512);
    // The thumbnail's 288 rows are resampled to 256.
    EXPECT_EQ(top.height, 256) << "the sides a decode gives";
    EXPECT_TRUE(std::all_of(top.texels.begin(), top.texels.end(), [](unsigned char v) { return v == 255; }));
    const SharedTexture* shared = registry.find(name);
    EXPECT_EQ(shared->imageWidth, 1920);
    EXPECT_EQ(shared->imageHeight, 1080);
    EXPECT_EQ(shared->fullTextureWidth, 2048) << "the full texture still comes from the file";
    releaseSharedTexture(name);
}

// Beside a fresh decode, the overview read back from its own thumbnail
// differs by a resampling at most.
TEST_F(ThumbnailCacheTest, AnOverviewFromItsThumbnailLooksAsTheDecodedOne) {
    const std::string photo = folder.path + "/wavy.jpg";
    ASSERT_TRUE(files::writeJpegRows(photo, 1920, 1080, JCS_RGB, 92, files::JpegCoding::Baseline, [](int y, JSAMPLE* row) {
        // Bands 24 wide and 20 high whose steps differ by channel, so swapped channels or shifted
        // rows would raise the difference. At x = 48, y = 20 the samples are 150, 210 and 270 %
        // 256 = 14.
        for (int x = 0; x < 1920; ++x)
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = JSAMPLE((x / 24 * (40 + c * 30) + y / 20 * 70) % 256);
    }));
    GLuint name = acquireSharedTexture(photo.c_str());
    const MipmapLevel decoded = overviewTop(name);
    releaseSharedTexture(name);
    theTextureCache().clear();
    // The thumbnail must be in place before the second share, or that share would decode the file
    // again.
    waitForWrites();
    const unsigned long reads = registry.counts().thumbnailReads;
    name = acquireSharedTexture(photo.c_str());
    EXPECT_EQ(registry.counts().thumbnailReads, reads + 1);
    const MipmapLevel fromThumbnail = overviewTop(name);
    releaseSharedTexture(name);
    // The loop below indexes both images by the decoded one's length, so unequal sides must end
    // the test here.
    ASSERT_EQ(fromThumbnail.width, decoded.width);
    ASSERT_EQ(fromThumbnail.height, decoded.height);
    double difference = 0;
    for (std::size_t i = 0; i < decoded.texels.size(); ++i)
        difference += std::abs(int(decoded.texels[i]) - int(fromThumbnail.texels[i]));
    // The mean absolute difference per sample, on a scale of 0 to 255.
    EXPECT_LT(difference / double(decoded.texels.size()), 6.0);
}

// Each is decoded and its thumbnail written again, valid for the file as it is.
TEST_F(ThumbnailCacheTest, AStaleOrDamagedThumbnailIsIgnoredAndReplaced) {
    const struct {
        const char* what;
        // A plain function pointer, so the lambdas may capture nothing and get both paths as
        // arguments.
        void (*spoil)(const std::string& photo, const std::string& thumbnail);
    } cases[] = {
        {"modified since",
         [](const std::string& photo, const std::string&) {
             // Modification times are recorded in whole seconds, so the shift has to be more than
             // a fraction of one to be seen.
             const auto when = fs::last_write_time(photo);
             fs::last_write_time(photo, when + std::chrono::seconds(5));
         }},
        {"cut short",
         [](const std::string&, const std::string& thumbnail) { fs::resize_file(thumbnail, fs::file_size(thumbnail) / 2); }},
        {"not a PNG", [](const std::string&, const std::string& thumbnail) { std::ofstream(thumbnail) << "no image"; }},
        {"another file's",
         [](const std::string&, const std::string& thumbnail) {
             std::string bytes;
             {
                 std::ifstream in(thumbnail, std::ios::binary);
                 bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
             }
             // The URI is stored uncompressed in the PNG, so the file's name can be found and
             // altered in the raw bytes.
             const std::size_t at = bytes.find("photo.jpg");
             ASSERT_NE(at, std::string::npos);
             bytes[at] = 'q';  // its CRC no longer holds either: libpng refuses the chunk or the file
             std::ofstream(thumbnail, std::ios::binary) << bytes;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a folder of its own, hence another URI and another thumbnail, and cannot
        // be affected by the one before.
        const std::string photo = writePhoto(folder.path + "/" + c.what + "/photo.jpg");
        showOnce(photo);
        c.spoil(photo, xLargeOf(photo));
        // Taken after the first showing, so that only the decode caused by the spoilt thumbnail is
        // counted.
        const unsigned long decodes = registry.counts().decodes;
        testing::internal::CaptureStdout();
        showOnce(photo);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing to report: the file itself reads";
        EXPECT_EQ(registry.counts().decodes, decodes + 1);
        PngFacts facts = readPngFacts(xLargeOf(photo));
        EXPECT_TRUE(facts.png);
        // In the first case this is the moved time, which only a thumbnail written anew can carry.
        EXPECT_EQ(facts.texts["Thumb::MTime"], std::to_string(modifiedSeconds(photo)));
        EXPECT_EQ(facts.texts["Thumb::URI"], thumbnailUri(photo));
    }
}

TEST_F(ThumbnailCacheTest, TheCacheIsWhereXdgCacheHomeSaysOrElseUnderHome) {
    std::optional<std::string> homeBefore;
    if (const char* home = std::getenv("HOME")) homeBefore = home;
    setenv("HOME", (folder.path + "/home").c_str(), 1);
    // A trailing slash is not doubled, and an empty or relative value counts as unset.
    const struct {
        const char* cacheHome;  // nullptr: unset
        std::string root;
    } cases[] = {
        {"/somewhere/cache", "/somewhere/cache/thumbnails"},
        {"/somewhere/cache/", "/somewhere/cache/thumbnails"},
        {nullptr, folder.path + "/home/.cache/thumbnails"},
        {"", folder.path + "/home/.cache/thumbnails"},
        {"relative/cache", folder.path + "/home/.cache/thumbnails"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cacheHome ? c.cacheHome : "unset");
        if (c.cacheHome)
            setenv("XDG_CACHE_HOME", c.cacheHome, 1);
        else
            unsetenv("XDG_CACHE_HOME");
        // The variable changes within one process, so the root must be worked out from the
        // environment at each call.
        EXPECT_EQ(thumbnailRoot(), c.root);
    }
    // And a photograph shown writes there.
    unsetenv("XDG_CACHE_HOME");
    const std::string photo = writePhoto(folder.path + "/photo.jpg");
    showOnce(photo);
    EXPECT_TRUE(fs::exists(folder.path + "/home/.cache/thumbnails/x-large/" + thumbnailFileName(thumbnailUri(photo))));
    // TearDown restores only XDG_CACHE_HOME, so HOME is put back here.
    if (homeBefore) setenv("HOME", homeBefore->c_str(), 1);
}

TEST_F(ThumbnailCacheTest, NothingInsideTheCacheIsThumbnailedNorLookedUp) {
    fs::create_directories(root);
    fs::create_directory_symlink(root, folder.path + "/link");
    // One beside the real thumbnails and one in a folder with no meaning to the cache: everything
    // below the root counts as inside.
    const std::string inside[] = {writePhoto(root + "/x-large/photo.jpg"), writePhoto(root + "/kept/photo.jpg")};
    for (const std::string& photo : inside) {
        SCOPED_TRACE(photo);
        EXPECT_TRUE(insideThumbnailRoot(photo));
        showOnce(photo);
        EXPECT_FALSE(fs::exists(xLargeOf(photo)));
    }
    EXPECT_EQ(filesIn(root + "/x-large"), std::vector<std::string>{"photo.jpg"});
    // Reached through a link, the cache's root is still the cache.
    setenv("XDG_CACHE_HOME", (folder.path + "/link/..").c_str(), 1);
    // The link leads to the thumbnails folder, so the file system resolves "link/.." to the cache
    // folder. Shortening the path as text would give the run folder instead, and the photograph
    // would seem to lie outside.
    EXPECT_TRUE(insideThumbnailRoot(inside[1]));
    EXPECT_FALSE(insideThumbnailRoot(folder.path + "/photo.jpg"));
    // Begins with the root's text but is a sibling of it: the comparison has to end at a whole
    // folder name.
    EXPECT_FALSE(insideThumbnailRoot(root + "-not/photo.jpg"));
}

TEST_F(ThumbnailCacheTest, AFileThatCannotBeReadIsRecordedAsAFailureAndStillReported) {
    const std::string broken = folder.path + "/broken.jpg";
    // The first bytes are a JPEG's opening markers, so the file looks like a photograph until its
    // contents are read.
    std::ofstream(broken) << "\xff\xd8\xff\xe0 not a photograph";
    testing::internal::CaptureStdout();
    EXPECT_EQ(acquireSharedTexture(broken.c_str()), kTextureLoadFailed);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    const std::string failure = root + "/fail/orrelan-world/" + thumbnailFileName(thumbnailUri(broken));
    // There is no wait before this: the record has to be on disk when the failed acquire returns.
    PngFacts facts = readPngFacts(failure);
    EXPECT_TRUE(facts.png);
    EXPECT_EQ(facts.texts["Thumb::URI"], thumbnailUri(broken));
    EXPECT_EQ(facts.texts["Thumb::MTime"], std::to_string(modifiedSeconds(broken)));
    EXPECT_EQ(modeOf(failure), 0600u);
    // Every showing still reports it, as every failure is.
    testing::internal::CaptureStdout();
    // The recorded failure must not silence the second attempt.
    EXPECT_EQ(acquireSharedTexture(broken.c_str()), kTextureLoadFailed);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

// The run folder's images are 256 x 256: drawn as ever, from their files.
TEST_F(ThumbnailCacheTest, AnImageNoLargerThanItsOverviewNeitherReadsNorWritesThumbnails) {
    // Exactly the overview's size for this shape, the largest image that still counts as no
    // larger.
    const std::string small = writePhoto(folder.path + "/small.jpg", 512, 256);
    showOnce(small);
    EXPECT_FALSE(fs::exists(xLargeOf(small)));
    // Valid for the file, so the decode counted below shows that it was passed over and not merely
    // missing.
    plantWhiteThumbnail(small, ThumbnailSize::XLarge, 512, 256, 512, 256);
    const unsigned long decodes = registry.counts().decodes;
    showOnce(small);
    EXPECT_EQ(registry.counts().decodes, decodes + 1);
}

// A thumbnail is of a file's first page and knows no page count: a PDF's
// pages are drawn from the file, one page or many.
TEST_F(ThumbnailCacheTest, ADocumentOfPagesNeitherReadsNorWritesThumbnails) {
    // One small grey image of 8 x 4 pixels, three bytes each, used for all three pages.
    files::PdfImage page{8, 4, std::string(8 * 4 * 3, '\x80')};
    const std::string pdf = folder.path + "/pages.pdf";
    folder.write("pages.pdf", files::pdfOfImagePages({page, page, page}, 1440, 720));
    // As another program may have made it, for a page larger than the overview.
    plantWhiteThumbnail(pdf, ThumbnailSize::XLarge, 512, 256, 2000, 1000);
    // Pages count from 0, so these are the first and the last. The first is the one a thumbnail
    // could stand for, and it too must be decoded.
    for (int shown : {0, 2}) {
        SCOPED_TRACE("page " + std::to_string(shown + 1));
        const unsigned long decodes = registry.counts().decodes;
        const GLuint name = theTextureRegistry().acquire(pdf.c_str(), shown);
        ASSERT_NE(name, kTextureLoadFailed);
        EXPECT_EQ(registry.counts().decodes, decodes + 1);
        EXPECT_EQ(registry.find(name)->pageCount, 3);
        releaseSharedTexture(name);
        theTextureCache().clear();
        waitForWrites();
    }
    EXPECT_EQ(filesIn(root + "/x-large").size(), 1u) << "only the one planted";
}

// Only a 256 thumbnail: it serves far off, and the overview is decoded when
// a document comes near.
TEST_F(ThumbnailCacheTest, ALargeThumbnailAloneGivesTheFarLevel) {
    const std::string photo = writePhoto(folder.path + "/photo.jpg");
    // Planted without a showing first, which would have written an x-large thumbnail as well.
    plantWhiteThumbnail(photo, ThumbnailSize::Large, 256, 144, 1920, 1080);
    const unsigned long decodes = registry.counts().decodes, reads = registry.counts().thumbnailReads;
    const GLuint name = acquireSharedTexture(photo.c_str());
    EXPECT_EQ(registry.counts().decodes, decodes);
    EXPECT_EQ(registry.counts().thumbnailReads, reads + 1);
    const SharedTexture* shared = registry.find(name);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->overviewName, 0u) << "an upscaled thumbnail is no overview";
    const MipmapChain far = MipmapChain::readFrom(shared->farName, 3, GL_RGB);
    // The far level also has power-of-two sides: 256 x 144 comes down to 128 x 64.
    EXPECT_EQ(far.levels.at(0).width, 128);
    EXPECT_EQ(far.levels.at(0).height, 64);
    // The photograph is grey 60, so a white sample can only come from the planted thumbnail.
    EXPECT_EQ(far.levels[0].texels.front(), 255);
    releaseSharedTexture(name);
}

}  // namespace
