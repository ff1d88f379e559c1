/*
 * Runs the start-up load and the later fill-in of overviews against real folders and a live GL
 * context, then checks the scene, the printed reports, the progress screens and who holds which
 * texture. The first tests load the sky and then run the pass over its built-in documents, the
 * next gives the pass a list of files, and the last two place documents first and let the fill-in
 * bring their textures. The texture cache, the registry and the fill-in are shared by the whole
 * process, so tests clear the cache, compare counts with earlier ones and give back what they
 * loaded.
 */
#include "assets/loading_pass.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "text/screen_text.h"
#include "assets/document_page.h"
#include "assets/fill_in.h"
#include "assets/texture_cache.h"
#include "assets/texture_registry.h"
#include "assets/texture_loader.h"
#include "camera/camera.h"
#include "gl_test.h"
#include "pdf_files.h"
#include "run_folder.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "swap_recorder.h"

namespace {

// Where drawProgressScreen writes its percentage on this screen: white text
// starting at the middle, over the bar.
GlTest::Region percentageArea() { return GlTest::readRegion(glutGet(GLUT_SCREEN_WIDTH) / 2 - 4, 62, 80, 30); }

// The white pixels of the area, as one string of marks.
std::string whiteMarks(const GlTest::Region& area) {
    // Rows are joined without a separator, so two strings can be compared only when they come from
    // areas of one size, as they do here.
    std::string marks;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) marks += area.at(x, y).r > 200 ? '#' : '.';
    return marks;
}

// The same text drawn alone where the progress screen puts it.
std::string expectedMarks(const std::string& text) {
    // This wipes the screen, so call it only once the progress screens under test have been read.
    GlTest::clearTo(0, 0, 0);
    glColor4f(1, 1, 1, 1);
    // The area read starts 4 pixels before this position in x and 8 before it in y, which leaves
    // room for marks that reach past the starting point.
    drawScreenText(static_cast<float>(glutGet(GLUT_SCREEN_WIDTH) / 2), 70, text);
    return whiteMarks(percentageArea());
}

// GoogleTest makes a new fixture for each test, so every test starts with a fresh camera. The
// camera also outlives the Scene in the test's body, which keeps a pointer to it.
struct LoadingPassTest : GlTest {
    Camera camera;

    // Both halves of the start-up load, as the loading frame runs them, and
    // what they print.
    static std::string loadEverything(Scene& scene) {
        // Both calls fall under one capture, so the text also proves their order: what the sky
        // reports comes before what the model and documents report.
        testing::internal::CaptureStdout();
        loadSkyTextures(scene);
        runLoadingPass(scene);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(LoadingPassTest, FillsTheWorldWithTheModelAndAHundredDocuments) {
    // The loads name their files relative to the working directory, such as images/doc2.jpg, so
    // this has to come before them.
    WorkingDirectory runFolder(ORRELAN_WORLD_DATA);
    Scene scene(&camera);
    SwapRecorder recorder;
    std::vector<std::string> shown;
    // Each screen is read before its swap, because the contents of the back buffer are undefined
    // afterwards.
    recorder.beforeSwap = [&] { shown.push_back(whiteMarks(percentageArea())); };

    EXPECT_EQ(loadEverything(scene), "");
    // The hook writes into a local vector, so it is taken off before anything else could add a
    // screen to the list.
    recorder.beforeSwap = nullptr;

    ASSERT_EQ(scene.objects.size(), 101u);
    const WorldObject& model = *scene.objects[0];
    EXPECT_EQ(model.kind, ObjectKind::Model);
    EXPECT_EQ(model.camera, &camera);
    EXPECT_FLOAT_EQ(model.x, 100);
    EXPECT_FLOAT_EQ(model.y, 0.1f);
    EXPECT_FLOAT_EQ(model.z, -100);
    EXPECT_FALSE(model.triangles.empty());
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(model.baseColor[c], 0.5f);
        EXPECT_FLOAT_EQ(model.tintColor[c], 0.5f);
    }
    EXPECT_FLOAT_EQ(model.baseColor[3], 1);

    std::set<GLuint> textures;
    // The model is object 0, so document i is object i + 1. The size asserted above keeps these
    // indexes in range.
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE("document " + std::to_string(i));
        const WorldObject& document = *scene.objects[i + 1];
        EXPECT_EQ(document.kind, ObjectKind::Document);
        EXPECT_EQ(document.camera, &camera);
        EXPECT_TRUE(document.ownsTexture);
        EXPECT_TRUE(glIsTexture(document.texture));
        textures.insert(document.texture);
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(document.baseColor[c], 0.9f);
            EXPECT_FLOAT_EQ(document.tintColor[c], 0.9f);
        }
        EXPECT_FLOAT_EQ(document.baseColor[3], 1);
    }
    EXPECT_EQ(textures.size(), 1u) << "the documents of one file share its texture";
    // The set cannot be empty here, as the loop has put a hundred names into it. One user is
    // counted for each document, though they all show one texture.
    const SharedTexture* shared = theTextureRegistry().find(*textures.begin());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->users, 100u);

    struct Place {
        int document;
        float x, y, z;
    };
    // The places follow x = 10 + 8i, y = 10 + 2 sin(i) and z = 5 for every full ten documents.
    // Documents 9 and 10 stand on either side of a step in z: 9 / 10 gives 0 and 10 / 10 gives 1,
    // so z goes from 0 to 5, and document 99 gets 9 * 5 = 45.
    const Place places[] = {
        {0, 10, 10, 0},
        {9, 82, static_cast<float>(10 + 2 * std::sin(9.0)), 0},
        {10, 90, static_cast<float>(10 + 2 * std::sin(10.0)), 5},
        {99, 802, static_cast<float>(10 + 2 * std::sin(99.0)), 45},
    };
    for (const Place& p : places) {
        const WorldObject& document = *scene.objects[p.document + 1];
        // Compared exactly, not nearly: the expected y is worked out in double and narrowed to
        // float once, at the end.
        EXPECT_EQ(document.x, p.x) << p.document;
        EXPECT_EQ(document.y, p.y) << p.document;
        EXPECT_EQ(document.z, p.z) << p.document;
    }

    EXPECT_FLOAT_EQ(camera.yaw, -70);
    EXPECT_FLOAT_EQ(camera.pitch, 0);

    // One screen before the model, one after it, then one after every fourth document.
    std::vector<std::string> percentages = {"0 %", "0 %"};
    // Documents 0, 4, 8 and so on to 96 are followed by a screen, which shows the number loaded so
    // far: 1 %, 5 %, up to 97 %. That makes 25 screens, and 27 with the two around the model.
    for (int shownAfter = 0; shownAfter < 100; shownAfter += 4)
        percentages.push_back(std::to_string(shownAfter + 1) + " %");
    ASSERT_EQ(percentages.size(), 27u);
    ASSERT_EQ(shown.size(), percentages.size());
    // The expected text is drawn only now, after all the screens have been gathered, since drawing
    // it clears the window.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], expectedMarks(percentages[i])) << "screen " << i << " should show " << percentages[i];
}

TEST_F(LoadingPassTest, EmptyRunFolderReportsEveryFileInLoadOrder) {
    RunFolder emptyFolder;
    Scene scene(&camera);
    SwapRecorder recorder;

    std::string output = loadEverything(scene);

    auto textureReport = [](const std::string& path) {
        return "LoadTexture: Error Loading file \"" + path + "\"!\n" + path + "\n--Could not open file!\n";
    };
    std::string expected;
    // Seven reports, with the ground last; the model's comes next and then the documents', all in
    // one string, so a change in load order fails the test.
    for (const char* face : {"posX", "posY", "posZ", "negX", "negY", "negZ", "ground"})
        expected += textureReport(std::string("images/") + face + ".jpg");
    expected += "Error opening file \"Models/ship01.obj\"\n";
    // The same path is reported a hundred times, because a failed load leaves nothing for the next
    // document to share.
    for (int i = 0; i < 100; ++i) expected += textureReport("images/doc2.jpg");
    EXPECT_EQ(output, expected);

    // As many screens as in a load that succeeds: progress counts the documents dealt with, not
    // the ones that worked.
    EXPECT_EQ(recorder.swaps, 27);
    ASSERT_EQ(scene.objects.size(), 101u);
    EXPECT_EQ(scene.objects[0]->kind, ObjectKind::Model);
    // A missing model file still leaves its object in place, only without triangles, so the
    // documents keep their indexes.
    EXPECT_TRUE(scene.objects[0]->triangles.empty());
    for (size_t i = 1; i < scene.objects.size(); ++i) {
        EXPECT_EQ(scene.objects[i]->kind, ObjectKind::Document);
        EXPECT_EQ(scene.objects[i]->texture, kTextureLoadFailed);
    }
    for (GLuint sky : {scene.skyPosX, scene.skyPosY, scene.skyPosZ, scene.skyNegX, scene.skyNegY, scene.skyNegZ,
                       scene.groundTexture})
        EXPECT_EQ(sky, kTextureLoadFailed);
}

// A document image that exists but does not decode is reported once per
// document, as each of the hundred loads tries it again; the good sky and
// ground images load, each decoded once.
TEST_F(LoadingPassTest, ABrokenDocumentImageIsReportedForEveryDocument) {
    namespace fs = std::filesystem;
    RunFolder folder;
    const fs::path world = ORRELAN_WORLD_DATA;
    fs::create_directory_symlink(world / "Models", "Models");
    fs::create_directory("images");
    // The good images are linked one by one, as the folder needs a doc2.jpg of its own that is
    // broken.
    for (const char* face : {"posX", "posY", "posZ", "negX", "negY", "negZ", "ground"})
        fs::create_symlink(world / "images" / (std::string(face) + ".jpg"), std::string("images/") + face + ".jpg");
    folder.write("images/doc2.jpg", "a page of notes, not a picture");
    theTextureCache().clear();
    // The count runs on through the whole process, so only its growth during this test means
    // anything.
    unsigned long decodes = theTextureRegistry().counts().decodes;
    Scene scene(&camera);
    SwapRecorder recorder;

    std::string output = loadEverything(scene);

    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += "LoadTexture: Error Loading file \"images/doc2.jpg\"!\nimages/doc2.jpg\n--JPEG library error!\n";
    EXPECT_EQ(output, expected);
    // The hundred are the documents' attempts alone; the seven sky and ground images loaded in the
    // same run do not add to this count.
    EXPECT_EQ(theTextureRegistry().counts().decodes - decodes, 100u) << "a failure is never shared";
    EXPECT_EQ(theTextureRegistry().textureCount(), 0u);
    EXPECT_EQ(theTextureCache().entries.size(), 0u) << "nothing kept of the sky, the ground or the broken image";
    ASSERT_EQ(scene.objects.size(), 101u);
    for (size_t i = 1; i < scene.objects.size(); ++i) EXPECT_EQ(scene.objects[i]->texture, kTextureLoadFailed);
    for (GLuint sky : {scene.skyPosX, scene.skyPosY, scene.skyPosZ, scene.skyNegX, scene.skyNegY, scene.skyNegZ,
                       scene.groundTexture})
        EXPECT_NE(sky, kTextureLoadFailed);
    GLuint skies[] = {scene.skyPosX, scene.skyPosY, scene.skyPosZ, scene.skyNegX,
                      scene.skyNegY, scene.skyNegZ, scene.groundTexture};
    // These seven names are not in the registry, whose texture count was 0 above, so they are
    // deleted directly and not released as shares.
    glDeleteTextures(7, skies);
    theTextureCache().clear();
}

}  // namespace

namespace {

// The same folder as many times as there are threads, so the pool's workers run ahead of the uploads.
TEST_F(LoadingPassTest, AFolderOfFilesLoadsAsOneDecodeAtATimeWouldWithItsBrokenFilesReportedInOrder) {
    namespace fs = std::filesystem;
    RunFolder folder;
    const fs::path world = ORRELAN_WORLD_DATA;
    fs::create_directory_symlink(world / "Models", "Models");
    std::vector<std::string> kinds;
    for (const char* face : {"posX", "ground", "doc2", "negZ"}) {
        const std::string name = std::string(face) + ".jpg";
        fs::copy_file(world / "images" / name, name);
        kinds.push_back(fs::absolute(name).string());
        // Puts broken.jpg third, so that it is kinds[2], while broken.png, added last, is
        // kinds[5]. The expected reports below rely on both indexes.
        if (kinds.size() == 2) {
            folder.write("broken.jpg", "a page of notes, not a picture");
            kinds.push_back(fs::absolute("broken.jpg").string());
        }
    }
    // The file starts with the PNG signature and breaks off into text, so its first bytes look
    // right and the failure comes later.
    folder.write("broken.png", "\x89PNG\r\n\x1a\n and then nothing that belongs");
    kinds.push_back(fs::absolute("broken.png").string());
    std::vector<std::string> files;
    // Eight rounds of six kinds give 48 files. The two broken ones keep the same path in each
    // round, which makes 16 unreadable entries.
    for (int round = 0; round < 8; ++round)
        for (std::size_t k = 0; k < kinds.size(); ++k)
            // A fresh file each round: shares would hide what the pool decoded.
            if (kinds[k].find("broken") != std::string::npos) {
                files.push_back(kinds[k]);
            } else {
                // The round goes in before a second ending, as in posX.jpg.0.jpg, so the copy
                // still has the name of a JPEG.
                const std::string copy = kinds[k] + "." + std::to_string(round) + ".jpg";
                fs::copy_file(kinds[k], copy);
                files.push_back(copy);
            }
    theTextureCache().clear();
    Scene scene(&camera);
    SwapRecorder recorder;

    testing::internal::CaptureStdout();
    runLoadingPass(scene, files);
    const std::string output = testing::internal::GetCapturedStdout();

    std::string expected;
    for (int round = 0; round < 8; ++round) {
        // Within a round broken.jpg stands before broken.png, and the reports must keep that order
        // even when a worker finishes a later file first.
        expected += "LoadTexture: Error Loading file \"" + kinds[2] + "\"!\n" + kinds[2] + "\n--JPEG library error!\n";
        std::string report;
        // The PNG report is taken from a decode made here, with the same limit and mode as the
        // comparison below, so its wording need not be written out.
        decodeTextureChain(kinds[5].c_str(), 512, JpegDecoding::Reduced, 0, &report);
        expected += report;
    }
    EXPECT_EQ(output, expected);
    EXPECT_EQ(scene.hudLines[kUnreadableFilesLine], unreadableFilesMessage(16, files.size()));
    ASSERT_EQ(scene.objects.size(), files.size() + 1);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        const WorldObject& document = *scene.objects[i + 1];
        EXPECT_EQ(document.sourcePath, files[i]);
        // Decoding the file on its own gives the reference; its report is not wanted again, hence
        // the null pointer.
        const DecodedTexture alone = decodeTextureChain(files[i].c_str(), 512, JpegDecoding::Reduced, 0, nullptr);
        if (!alone.decoded) {
            EXPECT_EQ(document.texture, kTextureLoadFailed);
            continue;
        }
        ASSERT_TRUE(glIsTexture(document.texture));
        const MipmapChain shown = MipmapChain::readFrom(document.texture, 3, GL_RGB);
        ASSERT_EQ(shown.levels.size(), alone.chain.levels.size());
        // The texels are compared inside EXPECT_TRUE so that a mismatch names the level and does
        // not print whole arrays of bytes.
        for (std::size_t level = 0; level < shown.levels.size(); ++level)
            EXPECT_TRUE(shown.levels[level].texels == alone.chain.levels[level].texels) << "level " << level;
        const SharedTexture* shared = theTextureRegistry().find(document.texture);
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(shared->imageWidth, alone.image.width);
        EXPECT_EQ(shared->imageHeight, alone.image.height);
    }
    EXPECT_GT(recorder.swaps, 0);
    // Every document that loaded holds a share of its own and gives it back here. Counting starts
    // at 1 to pass over the model.
    for (std::size_t i = 1; i < scene.objects.size(); ++i)
        if (scene.objects[i]->texture != kTextureLoadFailed) releaseSharedTexture(scene.objects[i]->texture);
    theTextureCache().clear();
}

}  // namespace

namespace {

// A world filling in while the person works: a document deleted for good before its overview
// comes gets none (its share goes back), one taken out but still held (an undo may bring it
// back) gets its own, and every other one its file's.
TEST_F(LoadingPassTest, AFillInGivesNothingToADocumentDestroyedBeforeItsOverviewCame) {
    namespace fs = std::filesystem;
    RunFolder folder;
    const fs::path image = fs::path(ORRELAN_WORLD_DATA) / "images" / "doc2.jpg";
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "page" + std::to_string(i) + ".jpg";
        // Six paths with the same contents: each still gets its own texture, which the count at
        // the end depends on.
        fs::copy_file(image, name);
        files.push_back(fs::absolute(name).string());
    }
    theTextureCache().clear();
    const std::size_t texturesBefore = theTextureRegistry().textureCount();
    Scene scene(&camera);
    std::vector<WorldObject*> documents = placeFileDocuments(scene, files);
    OverviewFillIn& fillIn = theFillIn();
    // Adopting comes before the deletion and starting after it, so the fill-in already knows the
    // document that is about to vanish.
    fillIn.adopt(documents);
    for (const WorldObject* document : documents) {
        EXPECT_TRUE(document->awaitingOverview);
        EXPECT_EQ(document->texture, 0u);
    }
    WorldObject* destroyed = documents[4];
    WorldObject* heldOut = documents[1];
    auto& objects = scene.objects;
    // Both documents leave the scene but only one is deleted, so being absent from scene.objects
    // cannot be what makes the fill-in pass a document over.
    objects.erase(std::remove(objects.begin(), objects.end(), destroyed), objects.end());
    objects.erase(std::remove(objects.begin(), objects.end(), heldOut), objects.end());
    // From here on documents[4] points at nothing and may not be read; the loop below skips it for
    // that reason.
    delete destroyed;

    fillIn.start(camera);
    std::size_t received = 0;
    while (!fillIn.done()) received += fillIn.takeFinished(1000, 1000).size();
    // Six files were placed and one document is gone, so five overviews are handed out.
    EXPECT_EQ(received, files.size() - 1);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        if (i == 4) continue;
        SCOPED_TRACE(files[i]);
        EXPECT_FALSE(documents[i]->awaitingOverview);
        EXPECT_TRUE(glIsTexture(documents[i]->texture));
        EXPECT_TRUE(documents[i]->ownsTexture);
    }
    EXPECT_EQ(theTextureRegistry().textureCount(), texturesBefore + files.size() - 1)
        << "the destroyed document's texture was kept";
    // The scene no longer lists this document, so the test has to delete it itself.
    delete heldOut;
    theTextureCache().clear();
}

}  // namespace

namespace {

// A world of files stands at its final sizes before any decode: each page at the shape its
// file's header tells, in cells of those shapes; a PDF, guessed a portrait page until it is
// drawn, takes its true landscape shape where it stands, sized as the gallery sizes it.
TEST_F(LoadingPassTest, EachDocumentStandsAtItsHeadersShapeAndAnOverviewOfAnotherShapeResizesItInPlace) {
    RunFolder folder;
    // Needs ImageMagick's convert on the path; without it the test stops here, before anything
    // looks for the two images.
    ASSERT_EQ(std::system("convert -size 64x32 xc:red wide.png && convert -size 20x40 xc:blue tall.jpg"), 0);
    files::PdfImage page{8, 4, std::string(8 * 4 * 3, '\x80')};
    // The page is 288 by 144 points, twice as wide as high, which is the shape the drawn overview
    // must show later.
    folder.write("wide.pdf", files::pdfOfImagePages({page}, 288, 144));
    folder.write("notes.txt", "a page of text\n");
    const std::vector<std::string> files = {std::filesystem::absolute("wide.png").string(),
                                            std::filesystem::absolute("tall.jpg").string(),
                                            std::filesystem::absolute("wide.pdf").string(),
                                            std::filesystem::absolute("notes.txt").string()};
    theTextureCache().clear();
    Scene scene(&camera);
    std::vector<WorldObject*> documents = placeFileDocuments(scene, files);
    // A shape has its longer side at 1: 64x32 becomes 1 by 0.5 and 20x40 becomes 0.5 by 1. The PDF
    // and the text file both start as a portrait page.
    const std::vector<PageShape> told = {{1, 0.5f}, {0.5f, 1}, {kPageWidth / float(kPageHeight), 1},
                                         {kPageWidth / float(kPageHeight), 1}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_FLOAT_EQ(documents[i]->shapeWidth, told[i].width);
        EXPECT_FLOAT_EQ(documents[i]->shapeHeight, told[i].height);
        EXPECT_FLOAT_EQ(documents[i]->scale, scene.gallery.pageScale(told[i]));
    }
    EXPECT_DOUBLE_EQ(scene.gallery.pageAspect, GalleryLayout::cellAspectFor(told));
    // The places are noted before the fill-in runs, to show that a new shape changes a document's
    // size but does not move it.
    std::vector<Point3> places;
    for (const WorldObject* document : documents) places.push_back({document->x, document->y, document->z});

    OverviewFillIn& fillIn = theFillIn();
    fillIn.begin(documents, camera, scene.gallery);
    while (!fillIn.done()) fillIn.takeFinished(1000, 1000);
    // Only the third shape differs from what was told: the PDF turns from portrait to 1 by 0.5.
    const std::vector<PageShape> shown = {told[0], told[1], {1, 0.5f}, told[3]};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_FLOAT_EQ(documents[i]->shapeWidth, shown[i].width);
        EXPECT_FLOAT_EQ(documents[i]->shapeHeight, shown[i].height);
        EXPECT_FLOAT_EQ(documents[i]->scale, scene.gallery.pageScale(shown[i]));
        EXPECT_EQ(documents[i]->x, places[i].x);
        EXPECT_EQ(documents[i]->y, places[i].y);
        EXPECT_EQ(documents[i]->z, places[i].z);
        if (documents[i]->texture != kTextureLoadFailed) releaseSharedTexture(documents[i]->texture);
        // The share has just been given back, so the document must not keep the name of a texture
        // it no longer holds.
        documents[i]->texture = 0;
    }
    theTextureCache().clear();
}

}  // namespace
