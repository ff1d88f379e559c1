// WorldApp: the application object. Opens the window, sets the fixed GL state,
// builds the long-lived objects and draws the frames; it never tears down.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "app/command_line.h"
#include "app/frame_pacer.h"
#include "app/full_screen.h"

struct Camera;
struct InteractionController;
struct KeptWorld;
struct LightRig;
struct Scene;
struct WorldContext;

struct WorldApp {
    LightRig* lights = nullptr;
    Camera* camera = nullptr;
    Scene* scene = nullptr;
    InteractionController* controller = nullptr;
    WorldContext* context = nullptr;
    KeptWorld* kept = nullptr;  // a world opened from files keeps its arrangement; the seed's has none
    int screenWidth = 0;   // screenSize() at start, never updated
    int screenHeight = 0;
    int windowX = 50;      // initial window position, before full screen
    int windowY = 50;
    double aspect = 1.0;   // width / height of the projection
    double nearPlane = 1.0;
    double farPlane = 100000.0;
    double fieldOfView = 45.0;  // vertical, degrees
    int timerIntervalMs = 16;
    unsigned frameCount = 0;    // every frame drawn
    float fps = 0;              // the last rate measured over frames drawn back to back; 0 (shown as nothing) until then
    std::clock_t lastFpsClock = 0;  // elapsedMilliseconds() at the last frame
    unsigned fpsFrames = 0;     // frames drawn back to back since the last measurement
    std::clock_t fpsElapsed = 0;  // their time, in milliseconds, rests left out
    // Frames are drawn when something changed, never at rest: input, a tick
    // that changed the world, a frame that leaves motion behind (a flight, a
    // glide, a drag step, children to register, the loading frames), an
    // expose or a reshape.
    bool frameWanted = true;    // a change since the last frame began
    bool drawing = true;        // the paced idle callback is registered
    bool rested = false;        // a tick found nothing changed and no frame wanted since the last frame
    int loadingState = 0;       // 0 at start, 1 during the loading frame, -1 for good
    FramePacer pacer;           // paces the idle callback's frames (not renderFrame itself)
    FullScreenWatch fullScreen;  // polled by onFullScreenWatch for the first seconds
    std::size_t objectsLastFrame = 0;  // the object count the last frame drew
    unsigned long fullTextureChangesLastFrame = 0;  // full textures loaded and dropped before it
    CommandLine commandLine;    // the documents' files, from the process entry
    // Uploads of overviews a frame while a world of files fills in, in
    // milliseconds: a few, so that the world stays interactive meanwhile.
    double fillInBudgetMs = 4;
    // While nothing else asks for frames (the person only watching), a frame
    // is drawn when an overview is ready and takes this much: fewer frames
    // leave the cores to the decoders.
    double fillInAtRestBudgetMs = 40;
    bool fillInOnlyFrame = false;  // this frame was asked by the fill-in alone

    WorldApp() = default;
    ~WorldApp();  // for tests and benchmarks: the program never destroys its application
    WorldApp(const WorldApp&) = delete;
    WorldApp& operator=(const WorldApp&) = delete;

    void run();           // startUp(), startPacing(), then the GLUT main loop; never returns
    void startUp();       // window, GL state, objects, lights, full screen, timer
    void initGraphics();
    void createObjects();  // camera, scene, lights, context and controller, in that order
    void reshape(int width, int height);
    void renderFrame();
    void fillIn();        // a world of files: the overviews due this frame, and the progress line
    void showFillInProgress();
    void requestFrame();  // a paced frame follows, however many changes come first
    void rest();          // nothing to draw: the loop sleeps until an event or a timer
    bool worldInMotion() const;  // the next frame differs from this one with no further change
    void fillInWhenReady();      // a tick's check: a frame for overviews that are ready
    void updateFps();
    void countFrame(std::clock_t now);  // updateFps at a given clock reading
    // At rest: the frames drawn back to back since the last measurement, when
    // there are enough of them, give the rate. True when it did.
    bool measureBeforeRest();
    std::string fpsText() const;  // the FPS line
    void drawCounters() const;    // the object count and the FPS line, lower left
    void setProjection();
    void startPacing();   // swap control where offered, and the timer's due time for the pacer
    void handBackFreedMemory();  // after a frame with fewer objects than the last, or other full textures
};

// Real time since the process started, in milliseconds.
std::clock_t elapsedMilliseconds();
