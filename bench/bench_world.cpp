/*
 * Opens the full-screen window the benchmarks draw in, builds worlds to measure, and supplies
 * documents, decoded images and a memory reading. openBenchWindow has to run before a BenchWorld
 * is made, since the worlds use the GL context and fixed state it sets up. A BenchWorld then has
 * the application create its objects, puts the camera in the start-up pose and draws a frame when
 * told to. Image paths are used as given, so relative ones depend on the current folder, which
 * InFolder switches and restores.
 */
#include "bench_world.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <IL/il.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "assets/loading_pass.h"
#include "assets/mipmap_build.h"
#include "assets/texture_loader.h"
#include "assets/texture_registry.h"
#include "input/interaction_controller.h"
#include "library_internals.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

namespace bench {

namespace {

// GLUT needs a display callback before it shows a window; this one draws nothing, so pumping
// events adds no drawing of its own.
void ignoreDisplay() {}

// Pumps events until the window reports the screen's size. The window is already requested at that
// size, so a match can come too early; i > 20 puts the first possible return at the 22nd pass.
// After 2000 passes it returns whatever the size.
void waitForFullScreen() {
    int width = glutGet(GLUT_SCREEN_WIDTH);
    int height = glutGet(GLUT_SCREEN_HEIGHT);
    for (int i = 0; i < 2000; ++i) {
        glutMainLoopEvent();
        if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height && i > 20) return;
    }
}

// The application's fixed state; its callbacks are replaced, since the
// benchmarks draw their frames themselves.
void applyApplicationState() {
    WorldApp app;
    // The cast keeps the division from being done in integers: 1920 by 1080 gives about 1.78, not
    // 1.
    app.aspect = static_cast<double>(glutGet(GLUT_WINDOW_WIDTH)) / glutGet(GLUT_WINDOW_HEIGHT);
    app.initGraphics();
    glutDisplayFunc(ignoreDisplay);
    glutIdleFunc(nullptr);
    LightRig lights;
    lights.apply();
    glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

}  // namespace

void openBenchWindow(int* argc, char** argv) {
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    glutCreateWindow("Orrelan World benchmarks");
    glutDisplayFunc(ignoreDisplay);
    glutFullScreen();
    // Has to finish before the state is applied, which takes the aspect and the viewport from the
    // window's size at that moment.
    waitForFullScreen();
    applyApplicationState();
}

void pumpEvents() { glutMainLoopEvent(); }

// Throws if the current folder cannot be read or the new one entered. In both cases the folder is
// unchanged, and the destructor, which does not run after a throw here, has nothing to restore.
InFolder::InFolder(const std::string& path) {
    char here[4096];
    if (!getcwd(here, sizeof here)) throw std::runtime_error("getcwd failed");
    previous = here;
    if (chdir(path.c_str()) != 0) throw std::runtime_error("cannot enter " + path);
}

InFolder::~InFolder() {
    // A failure is only printed, since throwing from a destructor would end the program.
    if (chdir(previous.c_str()) != 0) std::perror("chdir");
}

void startUpPose(Camera& camera) {
    // The turns below are relative, so the camera is reset first; otherwise a second call would
    // add another -70 and 30 degrees.
    camera = Camera();
    camera.fieldOfView = 45;
    camera.turnSpeed = 0.05f;
    camera.addYaw(-70);
    camera.addPitch(30);
}

namespace {

// Lets the initializer list below create the objects before it binds the camera reference. The
// camera member is declared ahead of scene, context and controller, so their pointers are read
// after creation too; moving it behind them would copy pointers not yet set.
Camera& createObjects(WorldApp& app) {
    app.createObjects();
    return *app.camera;
}

}  // namespace

BenchWorld::BenchWorld()
    : camera(createObjects(app)), scene(app.scene), context(app.context), controller(app.controller) {
    startUpPose(camera);
    app.lastFpsClock = elapsedMilliseconds();
    app.loadingState = -1;
}

BenchWorld::~BenchWorld() = default;

void BenchWorld::frame() {
    app.renderFrame();
    // Without this wait a timer around the frame could stop while GL still had queued drawing to
    // do.
    glFinish();
}

void BenchWorld::loadStartUpWorld() {
    loadSkyTextures(*scene);
    runLoadingPass(*scene);
    startUpPose(camera);  // the pass turned it once more from the already turned pose
}

void BenchWorld::deleteSkyTextures() {
    GLuint names[] = {scene->skyPosX, scene->skyNegX, scene->skyPosY, scene->skyNegY,
                      scene->skyPosZ, scene->skyNegZ, scene->groundTexture};
    glDeleteTextures(7, names);
    // Zeroed so that the scene does not keep names GL may hand out again. glDeleteTextures ignores
    // 0, so a repeated call deletes nothing.
    scene->skyPosX = scene->skyNegX = scene->skyPosY = scene->skyNegY = 0;
    scene->skyPosZ = scene->skyNegZ = scene->groundTexture = 0;
}

void placeInView(WorldObject& document, const Camera& camera, unsigned index, float distance) {
    // A low-discrepancy spread (golden ratio steps) over +-20 degrees across
    // and +-14 degrees up and down around the view direction.
    double u = std::fmod(0.5 + index * 0.6180339887498949, 1.0);
    // A different step from the one above: with equal steps u would equal v at each index, and the
    // documents would line up on one diagonal.
    double v = std::fmod(0.5 + index * 0.7548776662466927, 1.0);
    // Index 0 has u = v = 0.5 and lies straight ahead. Index 1 has u = 0.118 and v = 0.255, which
    // turn it about -15.3 degrees in yaw and -6.9 in pitch.
    double yaw = (camera.yaw + (u - 0.5) * 40) * 3.14159265358979 / 180;
    double pitch = (camera.pitch + (v - 0.5) * 28) * 3.14159265358979 / 180;
    document.x = static_cast<float>(camera.x + distance * std::cos(pitch) * std::cos(yaw));
    document.y = static_cast<float>(camera.y + distance * std::sin(pitch));
    document.z = static_cast<float>(camera.z + distance * std::cos(pitch) * std::sin(yaw));
    // Targets equal to the position leave the document no distance to glide.
    document.targetX = document.x;
    document.targetY = document.y;
    document.targetZ = document.z;
}

// The caller owns the returned object until it deletes it or hands it to a scene.
WorldObject* newDocumentWithTexture(Camera* camera, GLuint texture, bool ownsTexture) {
    WorldObject* document = new WorldObject();
    document->initDocument(0, 10, 0, camera, texture, ownsTexture);
    document->setBaseColor(0.9f, 0.9f, 0.9f);  // as the loading pass colours its documents
    return document;
}

WorldObject* newOwnDocument(Camera* camera, const char* image) {
    return newDocumentWithTexture(camera, acquireSharedTexture(image), true);
}

bool DecodedImage::load(const char* path) {
    ILuint image;
    ilGenImages(1, &image);
    ilBindImage(image);
    // Conversion is tried only after a successful load. If either fails, width, height and rgb
    // keep their earlier values.
    bool ok = ilLoadImage(path) && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
    if (ok) {
        width = ilGetInteger(IL_IMAGE_WIDTH);
        height = ilGetInteger(IL_IMAGE_HEIGHT);
        // Copied before the image is deleted, because ilGetData points into the library's own
        // memory. IL_RGB makes it three bytes a pixel, and the cast makes the product a size_t
        // rather than an int.
        rgb.assign(reinterpret_cast<const char*>(ilGetData()), static_cast<size_t>(width) * height * 3);
    }
    ilDeleteImages(1, &image);
    return ok;
}

GLuint DecodedImage::upload() const {
    return buildMipmapChain(std::vector<unsigned char>(rgb.begin(), rgb.end()), width, height).upload();
}

double residentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    long size = 0, resident = 0;
    int read = std::fscanf(file, "%ld %ld", &size, &resident);
    std::fclose(file);
    // The second field counts pages: 25600 pages of 4096 bytes give 104857600. A result of 0 means
    // the reading failed.
    return read == 2 ? static_cast<double>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace bench
