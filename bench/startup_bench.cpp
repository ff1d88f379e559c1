// Start-up: the loading pass with documents sharing their file's texture
// against the pass decoding every image (each document its own copy), and
// against its floors. Photographs as the document image: the "programs" group.
#include <GL/glu.h>
#include <IL/il.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assets/loading_pass.h"
#include "assets/texture_cache.h"
#include "assets/texture_loader.h"
#include "assets/texture_registry.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "camera/camera.h"
#include "paired.h"
#include "photo_image.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace bench {

namespace {


const char* const kSkyImages[] = {"images/posX.jpg", "images/posY.jpg", "images/posZ.jpg", "images/negX.jpg",
                                  "images/negY.jpg", "images/negZ.jpg", "images/ground.jpg"};

// The 107 images of the pass, in its order.
std::vector<const char*> passImages() {
    std::vector<const char*> images(std::begin(kSkyImages), std::end(kSkyImages));
    for (int i = 0; i < 100; ++i) images.push_back(kDocumentImage);
    return images;
}

// The whole pass as a fresh program runs it: nothing kept from before.
double samplePassWith(TextureLoad sky, TextureLoad documents) {
    theTextureCache().clear();
    Camera camera;
    Scene* scene = new Scene(&camera);
    double seconds = secondsFor([&] {
        loadSkyTextures(*scene, sky);
        runLoadingPass(*scene, documents);
        glFinish();
    });
    GLuint names[] = {scene->skyPosX, scene->skyNegX, scene->skyPosY, scene->skyNegY,
                      scene->skyPosZ, scene->skyNegZ, scene->groundTexture};
    glDeleteTextures(7, names);
    delete scene;
    theTextureCache().clear();
    return seconds;
}

double samplePass() { return samplePassWith(loadTextureFile, acquireSharedTexture); }
double sampleOldPass() { return samplePassWith(loadTextureFile, loadTextureFile); }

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

// The floor of the pass with documents sharing their file's texture: the
// seven sky and ground images and the document image each decoded and built
// once, the model read once.
double sampleShareFloor() {
    std::vector<GLuint> textures;
    double seconds = secondsFor([&] {
        for (const char* path : kSkyImages) textures.push_back(decodeAndBuild(path));
        textures.push_back(decodeAndBuild(kDocumentImage));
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

    Paired pass = measurePaired("loading pass, one texture per file", "the pass decoding every image",
                                options.repetitions, samplePass, sampleOldPass);
    printPaired(pass, kMilliseconds);
    pumpEvents();

    Paired shareFloor = measurePaired("loading pass, one texture per file", "floor: 8 decodes + builds, model",
                                      options.repetitions, samplePass, sampleShareFloor);
    printPaired(shareFloor, kMilliseconds);
    pumpEvents();

    Paired floor = measurePaired("floor before: decode + mipmap upload + model read", "raw JPEG decode (ilLoadImage)",
                                 options.repetitions, sampleFloor, sampleDecode);
    printPaired(floor, kMilliseconds);
}

}  // namespace

void benchStartUp(const Options& options) { runFolderFigures(options); }

}  // namespace bench

namespace bench {

namespace {

// A document's file shown again after its last document went: from the
// chain kept at that moment, or decoded afresh (nothing kept); and what
// keeping costs the last release (reading the chain back) against a release
// that keeps nothing.
void cacheFigures(const char* what, int repetitions) {
    TextureRegistry& registry = theTextureRegistry();
    TextureCache& cache = theTextureCache();
    cache.clear();
    auto showAgain = [&](bool kept) {
        return [&, kept] {
            releaseSharedTexture(acquireSharedTexture(kDocumentImage));  // leaves the chain kept
            if (!kept) cache.clear();
            GLuint name = 0;
            double seconds = secondsFor([&] {
                name = acquireSharedTexture(kDocumentImage);
                glFinish();
            });
            releaseSharedTexture(name);
            return seconds;
        };
    };
    auto lastRelease = [&](bool keep) {
        return [&, keep] {
            cache.clear();
            GLuint name = acquireSharedTexture(kDocumentImage);
            std::size_t budget = cache.byteBudget;
            if (!keep) cache.byteBudget = 0;  // nothing fits: the chain is not read back
            double seconds = secondsFor([&] { releaseSharedTexture(name); });
            cache.byteBudget = budget;
            return seconds;
        };
    };
    (void)registry;
    printHeading(std::string("Kept chains: ") + what);
    printPaired(measurePaired("shown again, from the kept chain", "shown again, decoded", repetitions, showAgain(true),
                              showAgain(false)),
                kMilliseconds);
    printPaired(measurePaired("last release, chain read back and kept", "last release, nothing kept", repetitions,
                              lastRelease(true), lastRelease(false)),
                kMilliseconds);
    char note[160];
    releaseSharedTexture(acquireSharedTexture(kDocumentImage));
    std::snprintf(note, sizeof note, "kept: %.1f MiB", cache.bytes / 1048576.0);
    printNote(note);
    cache.clear();
}

}  // namespace

void benchCache(const Options& options) {
    InFolder runFolder(options.worldFolder);
    Camera camera;
    Scene scene(&camera);  // starts the image library
    cacheFigures("the run folder's page (256x256)", options.repetitions);
    PhotoRunFolder photo(options.worldFolder, 3840, 2400);
    InFolder inPhoto(photo.path);
    cacheFigures("a 3840x2400 photograph", options.repetitions > 5 ? 5 : options.repetitions);
}

}  // namespace bench
