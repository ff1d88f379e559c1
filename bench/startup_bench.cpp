// Start-up: the whole loading pass against its floor, the same images decoded
// and uploaded in a bare loop plus one read of the model; and that floor
// against the bare decoding of the files.
#include <GL/glu.h>
#include <IL/il.h>

#include <vector>

#include "assets/loading_pass.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "paired.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace bench {

namespace {

// The 107 images of the pass, in its order.
std::vector<const char*> passImages() {
    std::vector<const char*> images = {"images/posX.jpg", "images/posY.jpg", "images/posZ.jpg", "images/negX.jpg",
                                       "images/negY.jpg", "images/negZ.jpg", "images/ground.jpg"};
    for (int i = 0; i < 100; ++i) images.push_back(kDocumentImage);
    return images;
}

double samplePass() {
    Camera camera;
    Scene* scene = new Scene(&camera);
    double seconds = secondsFor([&] {
        loadSkyTextures(*scene);
        runLoadingPass(*scene);
        glFinish();
    });
    GLuint names[] = {scene->skyPosX, scene->skyNegX, scene->skyPosY, scene->skyNegY,
                      scene->skyPosZ, scene->skyNegZ, scene->groundTexture};
    glDeleteTextures(7, names);
    delete scene;
    return seconds;
}

double sampleFloor() {
    std::vector<GLuint> textures;
    double seconds = secondsFor([&] {
        for (const char* path : passImages()) {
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
            textures.push_back(name);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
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

}  // namespace

void benchStartUp(const Options& options) {
    printHeading("Start-up: loadSkyTextures + runLoadingPass (107 images, model, 27 progress frames)");
    InFolder runFolder(options.worldFolder);
    // Warm the file cache and the driver once before anything counts.
    samplePass();
    sampleFloor();
    pumpEvents();

    Paired pass = measurePaired("loading pass", "floor: decode + mipmap upload + model read", options.repetitions,
                                samplePass, sampleFloor);
    printPaired(pass, kMilliseconds, 1.15);
    pumpEvents();

    Paired floor = measurePaired("floor: decode + mipmap upload + model read", "raw JPEG decode (ilLoadImage)",
                                 options.repetitions, sampleFloor, sampleDecode);
    printPaired(floor, kMilliseconds);
}

}  // namespace bench
