// The benchmarks' GL window and world: one full-screen GLUT window with the
// application's fixed state, and the application's objects built as start-up
// builds them, without its callbacks, timer or main loop.
#pragma once

#include <GL/gl.h>

#include <string>

#include "app/light_rig.h"
#include "app/world_app.h"
#include "camera/camera.h"

struct InteractionController;
struct Scene;
struct WorldContext;
struct WorldObject;

namespace bench {

// Opens the one window of the process and sets the application's GL state.
void openBenchWindow(int* argc, char** argv);
// Keeps the window system's events from piling up between measurements.
void pumpEvents();

// Enters a folder for the life of the record.
struct InFolder {
    std::string previous;
    explicit InFolder(const std::string& path);
    ~InFolder();
};

struct BenchWorld {
    WorldApp app;  // owns the objects below, built as start-up builds them
    Camera& camera;
    Scene* scene;
    WorldContext* context;
    InteractionController* controller;

    BenchWorld();  // an empty world, camera in its start-up pose after loading
    ~BenchWorld();
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    // One whole frame, swap included, finished by GL before it returns.
    void frame();
    // The start-up loading pass in the current folder (the run folder).
    void loadStartUpWorld();
    void deleteSkyTextures();
};

// The camera's pose once the loading pass has turned it.
void startUpPose(Camera& camera);

// A document `distance` ahead of the camera in a direction spread evenly
// (seeded) over the middle of the view, so every one covers about as many
// pixels as any other wherever it lands.
void placeInView(WorldObject& document, const Camera& camera, unsigned index, float distance);

// A document as the controller makes one: a share of the image file's
// texture, colours as the loading pass sets them.
WorldObject* newOwnDocument(Camera* camera, const char* image);
// A document with a texture uploaded from an image already decoded: the same
// texture as newOwnDocument gives, without decoding the file again.
struct DecodedImage {
    int width = 0, height = 0;
    std::string rgb;
    bool load(const char* path);
    GLuint upload() const;  // as the loader uploads: parameters, modulate, mipmaps
};
WorldObject* newDocumentWithTexture(Camera* camera, GLuint texture, bool ownsTexture);

// Resident memory of the process, from /proc/self/statm.
double residentBytes();

}  // namespace bench
