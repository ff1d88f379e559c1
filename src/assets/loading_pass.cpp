#include "assets/loading_pass.h"

#include <GL/glut.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "text/screen_text.h"
#include "assets/decode_pool.h"
#include "assets/fill_in.h"
#include "assets/header_sides.h"
#include "assets/texture_loader.h"
#include "camera/camera.h"
#include "overlay/overlay_shapes.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "window/window_size.h"

const char* const kDocumentImage = "images/doc2.jpg";
const char* const kLoadingCaption = "Loading Objects and Textures...";

namespace {

const int kDocumentCount = 100;
const int kStartProgressEvery = 4;  // the start-up world shows its progress after every fourth document
unsigned long progressFrames = 0;    // the one GL context's, drawn on its thread only

// A long row of documents, stepping back by 5 after every tenth, their
// heights wavering between 8 and 12.
WorldObject* createStartDocument(int i, Camera* camera, GLuint texture) {
    WorldObject* document = new WorldObject();
    float height = static_cast<float>(10 + 2 * std::sin(i));
    document->initDocument(static_cast<float>(10 + 8 * i), height, static_cast<float>(5 * (i / 10)), camera, texture,
                           true);
    document->setBaseColor(0.9f, 0.9f, 0.9f);
    return document;
}

}  // namespace

void loadSkyTextures(Scene& scene) {
    scene.skyPosX = loadTextureFile("images/posX.jpg");
    scene.skyPosY = loadTextureFile("images/posY.jpg");
    scene.skyPosZ = loadTextureFile("images/posZ.jpg");
    scene.skyNegX = loadTextureFile("images/negX.jpg");
    scene.skyNegY = loadTextureFile("images/negY.jpg");
    scene.skyNegZ = loadTextureFile("images/negZ.jpg");
    scene.groundTexture = loadTextureFile("images/ground.jpg");
}

void runLoadingPassWith(Scene& scene, const std::vector<std::string>& documentFiles, GLuint (*load)(const char*),
                        void (*betweenFiles)());
void runLoadingPassOf(Scene& scene, const std::vector<std::string>& documentFiles, GLuint (*load)(const char*),
                      void (*betweenFiles)(), const std::vector<GalleryGroup>& folders);

void runLoadingPass(Scene& scene) { runLoadingPass(scene, {}); }

void runLoadingPass(Scene& scene, const std::vector<std::string>& documentFiles, void (*betweenFiles)(),
                    const std::vector<GalleryGroup>& folders) {
    runLoadingPassOf(scene, documentFiles, acquireSharedTexture, betweenFiles, folders);
}

namespace {

using Clock = std::chrono::steady_clock;

// A world of files shows its progress at most this often: a frame per file
// would cost a clear and a swap each, more than decoding on many cores.
constexpr auto kFilesProgressEvery = std::chrono::milliseconds(16);
WorldObject* placeModel(Scene& scene) {
    WorldObject* model = new WorldObject();
    model->initModel(100, 0.1f, -100, scene.camera);
    model->setBaseColor(0.5f, 0.5f, 0.5f);
    scene.objects.push_back(model);
    return model;
}

void turnToTheWorld(Scene& scene) {
    scene.camera->addYaw(-70);
    scene.camera->addPitch(30);
}

// The start-up world's hundred documents of one image, the progress shown
// after every fourth.
void loadStartDocuments(Scene& scene, GLuint (*load)(const char*), double progressStep, float progress) {
    for (int i = 0; i < kDocumentCount; ++i) {
        scene.objects.push_back(createStartDocument(i, scene.camera, load(kDocumentImage)));
        progress = static_cast<float>(progress + progressStep);
        if (i % kStartProgressEvery == 0) drawProgressScreen(kLoadingCaption, progress);
    }
}

// One document per file, decoded by the pool ahead of the uploads here;
// `betweenFiles` also runs while the next file is still decoding.
std::size_t loadFileDocuments(Scene& scene, const std::vector<std::string>& files, void (*betweenFiles)(),
                              double progressStep, float progress, const std::vector<GalleryGroup>& folders) {
    OverviewFillIn& fillIn = theFillIn();
    std::vector<WorldObject*> documents = placeFileDocuments(scene, files, folders);
    fillIn.begin(documents, *scene.camera, scene.gallery);
    Clock::time_point shown = Clock::now();
    while (!fillIn.done()) {
        const std::size_t before = fillIn.taken;
        fillIn.takeFinished(kFilesProgressEvery.count(), betweenFiles ? 16 : 1000);
        progress = static_cast<float>(progress + progressStep * static_cast<double>(fillIn.taken - before));
        if (Clock::now() - shown >= kFilesProgressEvery || fillIn.done()) {
            drawProgressScreen(kLoadingCaption, progress);
            shown = Clock::now();
        }
        if (betweenFiles) betweenFiles();
    }
    return fillIn.unreadable;
}

}  // namespace

// The objects go straight to the end of the list, in creation order. Each
// step of the progress is one object: the model, then every document.
// Outside the header: the benchmarks' baseline (every document decoding its
// own copy) declares it for itself (bench/library_internals.h); only the
// start-up world loads through `load`.
void runLoadingPassWith(Scene& scene, const std::vector<std::string>& documentFiles, GLuint (*load)(const char*),
                        void (*betweenFiles)()) {
    runLoadingPassOf(scene, documentFiles, load, betweenFiles, {});
}

void runLoadingPassOf(Scene& scene, const std::vector<std::string>& documentFiles, GLuint (*load)(const char*),
                      void (*betweenFiles)(), const std::vector<GalleryGroup>& folders) {
    bool startWorld = documentFiles.empty();
    int documents = startWorld ? kDocumentCount : static_cast<int>(documentFiles.size());
    double progressStep = 1.0 / (documents + 1);
    drawProgressScreen(kLoadingCaption, 0);
    placeModel(scene);
    float progress = static_cast<float>(progressStep);
    drawProgressScreen(kLoadingCaption, progress);

    if (startWorld) {
        loadStartDocuments(scene, load, progressStep, progress);
    } else {
        std::size_t unreadable = loadFileDocuments(scene, documentFiles, betweenFiles, progressStep, progress, folders);
        if (unreadable > 0)
            scene.setHudLine(unreadableFilesMessage(unreadable, documentFiles.size()), kUnreadableFilesLine);
    }
    if (startWorld) turnToTheWorld(scene);
}

// At their final gallery places and sizes from the first frame: the cells
// and scales come from the shapes the files' headers tell, which an
// overview arriving with another shape corrects in place.
std::vector<WorldObject*> placeFileDocuments(Scene& scene, const std::vector<std::string>& files,
                                             const std::vector<GalleryGroup>& folders) {
    std::vector<WorldObject*> documents;
    std::vector<PageShape> shapes;
    documents.reserve(files.size());
    shapes.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        WorldObject* document = createStartDocument(static_cast<int>(i), scene.camera, 0);
        document->ownsTexture = false;
        document->sourcePath = files[i];
        const ImageSize sides = headerSidesOf(files[i].c_str());
        document->fitShapeTo(sides.width, sides.height);
        shapes.push_back({document->shapeWidth, document->shapeHeight});
        documents.push_back(document);
    }
    WindowSize screen = screenSize();
    scene.gallery = GalleryLayout::forDocuments(files.size(), static_cast<double>(screen.width) / screen.height,
                                                GalleryLayout::cellAspectFor(shapes), folders);
    for (std::size_t i = 0; i < files.size(); ++i) {
        WorldObject* document = documents[i];
        Point3 place = scene.gallery.placeOf(i);
        document->x = document->targetX = place.x;
        document->y = document->targetY = place.y;
        document->z = document->targetZ = place.z;
        document->scale = scene.gallery.pageScale(shapes[i]);
        scene.objects.push_back(document);
    }
    scene.gallery.aimStartCamera(*scene.camera);
    return documents;
}

void placeFillingWorld(Scene& scene, const std::vector<std::string>& documentFiles,
                       const std::vector<GalleryGroup>& folders) {
    placeModel(scene);
    std::vector<WorldObject*> documents = placeFileDocuments(scene, documentFiles, folders);
    theFillIn().adopt(documents, scene.gallery);
}

std::string unreadableFilesMessage(std::size_t unreadable, std::size_t total) {
    return "Files that could not be read: " + std::to_string(unreadable) + " of " + std::to_string(total);
}

void drawProgressScreen(std::string caption, float fraction) {
    FrameSizeReading reading;  // a presented frame of its own
    int screenWidth = screenSize().width;
    int textWidth = glutBitmapLength(GLUT_BITMAP_HELVETICA_18, reinterpret_cast<const unsigned char*>(caption.c_str()));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glColor4f(0, 0.5f, 0, 1);
    drawScreenText(static_cast<float>(screenWidth / 2 - textWidth / 2), 150, caption);

    // The black remainder is drawn first; at the same depth the green frame
    // fails the depth test there, so only its uncovered part shows.
    float w = static_cast<float>(screenWidth);
    drawRect(static_cast<int>(w / 10 + 8 * fraction * w / 10), 98, static_cast<int>(9 * w / 10), 52, 0, 0, 0, 1);
    drawRect(static_cast<int>(w / 10 - 2), 100, static_cast<int>(9 * w / 10 + 2), 50, 0, 0.5f, 0, 1);

    glColor4f(1, 1, 1, 1);
    drawScreenText(static_cast<float>(screenWidth / 2), 70,
                   formatNumber(std::floor(fraction * 100)) + " %");
    glutSwapBuffers();
    ++progressFrames;
}

unsigned long progressFramesDrawn() { return progressFrames; }
