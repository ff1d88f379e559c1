// Start-up: the loading pass with each file decoded once against the pass as
// it was (every image decoded and built again), and against its floors; the
// same with a 3840x2400 photograph as the document image; and "Add 20
// Children" with that photograph.
#include <GL/glu.h>
#include <IL/il.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "assets/loading_pass.h"
#include "assets/texture_cache.h"
#include "assets/texture_loader.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "input/interaction_controller.h"
#include "paired.h"
#include "photo_image.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace bench {

namespace {

const int kPhotoWidth = 3840, kPhotoHeight = 2400;
const int kAddTwentyItem = 150;  // the collection menu's "Add 20 Children"

const char* const kSkyImages[] = {"images/posX.jpg", "images/posY.jpg", "images/posZ.jpg", "images/negX.jpg",
                                  "images/negY.jpg", "images/negZ.jpg", "images/ground.jpg"};

// The 107 images of the pass, in its order.
std::vector<const char*> passImages() {
    std::vector<const char*> images(std::begin(kSkyImages), std::end(kSkyImages));
    for (int i = 0; i < 100; ++i) images.push_back(kDocumentImage);
    return images;
}

// The whole pass as a fresh program runs it: nothing kept from before.
double samplePassWith(TextureLoad load) {
    theTextureCache().clear();
    Camera camera;
    Scene* scene = new Scene(&camera);
    double seconds = secondsFor([&] {
        loadSkyTextures(*scene, load);
        runLoadingPass(*scene, load);
        glFinish();
    });
    GLuint names[] = {scene->skyPosX, scene->skyNegX, scene->skyPosY, scene->skyNegY,
                      scene->skyPosZ, scene->skyNegZ, scene->groundTexture};
    glDeleteTextures(7, names);
    delete scene;
    theTextureCache().clear();
    return seconds;
}

double samplePass() { return samplePassWith(loadTextureFile); }
double sampleOldPass() { return samplePassWith([](const char* path) { return decodeTextureFile(path); }); }

GLuint decodeAndBuild(const char* path) {
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilLoadImage(path);
    ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT), GL_RGB,
                      GL_UNSIGNED_BYTE, ilGetData());
    ilDeleteImages(1, &image);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// The old floor: every image of the pass decoded and built in a bare loop,
// plus one read of the model.
double sampleFloor() {
    std::vector<GLuint> textures;
    double seconds = secondsFor([&] {
        for (const char* path : passImages()) textures.push_back(decodeAndBuild(path));
        WorldObject model;
        model.readModelFile();
        glFinish();
    });
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    return seconds;
}

double sampleDecode() {
    return secondsFor([&] {
        for (const char* path : passImages()) {
            ILuint image;
            ilGenImages(1, &image);
            ilBindImage(image);
            ilLoadImage(path);
            ilDeleteImages(1, &image);
        }
    });
}

// The document image's chain as the loader keeps it, made untimed.
MipmapChain documentChain() {
    GLuint probe = decodeAndBuild(kDocumentImage);
    MipmapChain chain = MipmapChain::readFrom(probe, 3, GL_RGB);
    glDeleteTextures(1, &probe);
    return chain;
}

// The floor of the pass with each file decoded once: the seven sky and
// ground images and the document image each decoded and built once, the
// model read once, and 99 more uploads of the document's chain.
double sampleOnceFloor(const MipmapChain& chain) {
    std::vector<GLuint> textures;
    double seconds = secondsFor([&] {
        for (const char* path : kSkyImages) textures.push_back(decodeAndBuild(path));
        textures.push_back(decodeAndBuild(kDocumentImage));
        for (int i = 1; i < 100; ++i) textures.push_back(chain.upload());
        WorldObject model;
        model.readModelFile();
        glFinish();
    });
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    return seconds;
}

void runFolderFigures(const Options& options) {
    printHeading("Start-up: loadSkyTextures + runLoadingPass (107 images, model, 27 progress frames)");
    InFolder runFolder(options.worldFolder);
    // Warm the file cache and the driver once before anything counts.
    samplePass();
    sampleOldPass();
    sampleFloor();
    pumpEvents();

    Paired pass = measurePaired("loading pass, each file decoded once", "the pass decoding every image (before)",
                                options.repetitions, samplePass, sampleOldPass);
    printPaired(pass, kMilliseconds, 0.8);
    pumpEvents();

    Paired oldFloor = measurePaired("loading pass, each file decoded once", "floor before: 107 decodes + builds + model",
                                    options.repetitions, samplePass, sampleFloor);
    printPaired(oldFloor, kMilliseconds, 1.15);
    pumpEvents();

    MipmapChain chain = documentChain();
    Paired onceFloor =
        measurePaired("loading pass, each file decoded once", "floor: 8 decodes + builds, 99 uploads, model",
                      options.repetitions, samplePass, [&] { return sampleOnceFloor(chain); });
    printPaired(onceFloor, kMilliseconds);
    pumpEvents();

    Paired floor = measurePaired("floor before: decode + mipmap upload + model read", "raw JPEG decode (ilLoadImage)",
                                 options.repetitions, sampleFloor, sampleDecode);
    printPaired(floor, kMilliseconds);
}

// The photograph's part: "Add 20 Children" on a collection, as the menu
// command runs it, each child's texture from the kept chain.
double sampleAddTwenty(BenchWorld& world, Collection* collection) {
    InteractionController& controller = *world.controller;
    double seconds = secondsFor([&] {
        controller.menuCollection = collection;
        controller.collectionMenuOpen = true;
        controller.menuHitId = kAddTwentyItem;
        controller.menuClickPending = true;
        controller.handleMenuClick();
        glFinish();
    });
    // Not yet registered with the scene (no frame drawn): ours to free.
    for (WorldObject* child : collection->children) delete child;
    collection->children.clear();
    return seconds;
}

double sampleChainUploads(const MipmapChain& chain, int count) {
    std::vector<GLuint> textures;
    double seconds = secondsFor([&] {
        for (int i = 0; i < count; ++i) textures.push_back(chain.upload());
        glFinish();
    });
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    return seconds;
}

void photoFigures(const Options& options) {
    char heading[160];
    std::snprintf(heading, sizeof heading, "Start-up with a %dx%d photograph as images/doc2.jpg", kPhotoWidth,
                  kPhotoHeight);
    printHeading(heading);
    PhotoRunFolder photo(options.worldFolder, kPhotoWidth, kPhotoHeight);
    InFolder inPhotoFolder(photo.path);
    int repetitions = std::min(options.repetitions, 5);  // each pass holds 100 textures of 2048x2048
    MipmapChain chain = documentChain();
    {
        char note[200];
        std::snprintf(note, sizeof note, "the photograph's chain: %d levels from %dx%d, %.1f MiB",
                      static_cast<int>(chain.levels.size()), chain.levels[0].width, chain.levels[0].height,
                      chain.bytes() / 1048576.0);
        printNote(note);
    }
    samplePass();
    pumpEvents();
    Paired pass = measurePaired("loading pass, photograph", "floor: 8 decodes + builds, 99 uploads, model",
                                repetitions, samplePass, [&] { return sampleOnceFloor(chain); });
    printPaired(pass, kMilliseconds, 1.3);
    pumpEvents();

    BenchWorld world;
    world.controller->createCollectionAtScreenCentre();  // its parent's load keeps the chain
    Collection* collection = world.controller->collections.back();
    sampleAddTwenty(world, collection);
    Paired addTwenty = measurePaired("\"Add 20 Children\", photograph", "floor: 20 uploads of the chain",
                                     options.repetitions, [&] { return sampleAddTwenty(world, collection); },
                                     [&] { return sampleChainUploads(chain, 20); });
    printPaired(addTwenty, kMilliseconds, 1.3);
    pumpEvents();

    // Before: once each, they take most of a minute.
    double oldTwenty = secondsFor([&] {
        std::vector<GLuint> textures;
        for (int i = 0; i < 20; ++i) textures.push_back(decodeTextureFile(kDocumentImage));
        glFinish();
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    });
    double newTwenty = spreadOf(addTwenty.figureSamples).median;
    std::printf("  %-52s %10.3f ms  (once)  now / before: %.3f x\n", "before: 20 documents' loads decoding each",
                oldTwenty * 1e3, newTwenty / oldTwenty);
    double oldPass = sampleOldPass();
    double newPass = spreadOf(pass.figureSamples).median;
    std::printf("  %-52s %10.3f ms  (once)  now / before: %.3f x\n", "before: the pass decoding every image",
                oldPass * 1e3, newPass / oldPass);
    std::fflush(stdout);
}

}  // namespace

void benchStartUp(const Options& options) {
    runFolderFigures(options);
    photoFigures(options);
}

}  // namespace bench
