#include "app/world_app.h"

#include <GL/glu.h>
#include <GL/freeglut.h>

#include <malloc.h>

#include <chrono>

#include "app/callbacks.h"
#include "app/folder_collections.h"
#include "app/kept_world.h"
#include "app/light_rig.h"
#include "app/world_title.h"
#include "text/screen_text.h"
#include "assets/fill_in.h"
#include "assets/loading_pass.h"
#include "assets/texture_registry.h"
#include "camera/camera.h"
#include "input/interaction_controller.h"
#include "overlay/overlay_shapes.h"
#include "scene/collection.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "scene/world_context.h"
#include "window/window_size.h"
#include "window/window_class.h"
#include "window/window_title.h"

namespace {

const unsigned kFpsWindow = 50;  // frames per frame-rate measurement
const unsigned kFpsAtRestWindow = 10;  // fewer, measured when the world comes to rest

bool childrenAwaitRegistration(const Scene& scene) {
    for (const Collection* collection : scene.collections)
        if (collection->pendingRegistration) return true;
    return false;
}

}  // namespace

std::clock_t elapsedMilliseconds() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<std::clock_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The program's own window only: a closed window ends the process through
// its one end (tests make and drop windows of their own).
void WorldApp::run() {
    startUp();
    startPacing();
    glutCloseFunc(onClose);
    glutMainLoop();
}

// Benchmarks and tests draw with renderFrame directly, so their frames stay
// unpaced; only the running program asks for the display's pace.
void WorldApp::startPacing() {
    pacer.requestSwapInterval();
    pacer.tickDueMs = glutGet(GLUT_ELAPSED_TIME) + timerIntervalMs;  // armed by startUp just now
}

void WorldApp::startUp() {
    loadingState = 0;
    aspect = static_cast<double>(screenWidth) / screenHeight;
    nearPlane = 1.0;
    farPlane = 100000.0;
    fieldOfView = 45.0;

    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowPosition(windowX, windowY);
    glutInitWindowSize(screenWidth, screenHeight);
    glutCreateWindow(kProgramTitle);
    setWindowClass("orrelan-world");
    if (!commandLine.documentPaths.empty()) setWindowTitle(worldTitle(commandLine));
    initGraphics();

    createObjects();
    lights->apply();
    fullScreen.request(screenWidth, screenHeight);
    glutTimerFunc(FullScreenWatch::intervalMs, onFullScreenWatch, 0);

    theController = controller;
    timerIntervalMs = 16;
    glutTimerFunc(timerIntervalMs, onTimer, 0);

    lastFpsClock = elapsedMilliseconds();
    frameCount = 0;
    fps = 0;
    fpsFrames = 0;
    fpsElapsed = 0;
    frameWanted = true;  // the first frames, then the loading frame
}

// The order matters: the scene needs the camera, the context both, and the
// controller the context.
void WorldApp::createObjects() {
    camera = new Camera();
    camera->fieldOfView = static_cast<float>(fieldOfView);
    camera->turnSpeed = 0.05f;
    scene = new Scene(camera);
    lights = new LightRig();
    context = new WorldContext{scene, camera};
    controller = new InteractionController(context);
    controller->worldOfFiles = !commandLine.documentPaths.empty();
}

WorldApp::~WorldApp() {
    theFillIn().abandon();
    delete controller;
    delete context;
    delete lights;
    delete scene;
    delete camera;
}

void WorldApp::setProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, aspect, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void WorldApp::initGraphics() {
    glClearColor(0, 0, 0, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);  // objects are scaled
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    setProjection();
    glPolygonMode(GL_FRONT, GL_FILL);
    glPolygonMode(GL_BACK, GL_FILL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // RGB rows of any width
    registerCallbacks();
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
}

void WorldApp::reshape(int width, int height) {
    // A window of height 0 (minimised) has no aspect ratio: keep the last one.
    if (height > 0) aspect = static_cast<double>(width) / height;
    setProjection();
    glViewport(0, 0, width, height);
    renderFrame();
}

void WorldApp::renderFrame() {
    FrameSizeReading reading;
    frameWanted = false;  // this frame shows every change made before it
    theTextureRegistry().uploadFinishedLevels();
    fillIn();
    // A flight's step moves the view only from the next frame on, and children
    // registered in this frame are drawn by their collection alone: either
    // needs the next frame.
    bool followUp = scene->flightActive || childrenAwaitRegistration(*scene);
    scene->clearBehindSky(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (loadingState == 1) {
        std::clock_t loadingStart = elapsedMilliseconds();
        unsigned long progressFramesBefore = progressFramesDrawn();
        loadSkyTextures(*scene);
        const bool ofFiles = !commandLine.documentPaths.empty();
        if (ofFiles)
            placeFillingWorld(*scene, commandLine.documentPaths,
                              galleryGroupsOf(commandLine.documentPaths, commandLine.subFolders));
        else
            runLoadingPass(*scene);
        if (kept) kept->restore(*scene, *camera, *controller, commandLine.subFolders);
        // Nearest first as the documents stand now, restored or laid out.
        if (ofFiles) theFillIn().start(*camera);
        showFillInProgress();
        loadingState = -1;
        scene->skyCleared = false;  // the progress frames drew over the clear
        // Until frames of the world are measured, the line shows the progress
        // frames' rate; this long frame counts in no window.
        std::clock_t loadingTime = elapsedMilliseconds() - loadingStart;
        unsigned long progressFrames = progressFramesDrawn() - progressFramesBefore;
        if (fps <= 0 && loadingTime > 0 && progressFrames > 0)
            fps = static_cast<float>(progressFrames) * 1000.0f / static_cast<float>(loadingTime);
        rested = true;
    }

    glPushMatrix();
    camera->applyView();
    lights->sendPositions();
    // Back faces as outlines, front faces filled.
    glPolygonMode(GL_BACK, GL_LINE);
    scene->render();
    // The frame's notes of how large each image shows decide which full textures come next.
    theTextureRegistry().planLevels();
    glPolygonMode(GL_BACK, GL_FILL);
    glPopMatrix();

    if (loadingState >= 0) loadingState += 1;

    drawCounters();
    scene->drawOverlay();
    float shownFps = fps;
    updateFps();
    followUp = followUp || fps != shownFps;  // the line shows a new rate from the next frame
    glutSwapBuffers();
    handBackFreedMemory();
    if (followUp || worldInMotion())
        requestFrame();
    else
        fillInWhenReady();  // overviews ready now need not wait for the tick
}

// The overviews finished since the last frame, within the frame's budget; a
// kept page is turned to once its document has its first.
void WorldApp::fillIn() {
    OverviewFillIn& filling = theFillIn();
    if (loadingState >= 0 || !filling.active()) return;
    const double budgetMs = fillInOnlyFrame ? fillInAtRestBudgetMs : fillInBudgetMs;
    fillInOnlyFrame = false;
    for (WorldObject* document : filling.takeFinished(budgetMs))
        if (document->page > 0) controller->showKeptPage(*document);
    showFillInProgress();
    // The decodes' buffers, freed in batches, stay with the allocator unless asked.
    if (filling.done()) malloc_trim(0);
}

// Drawing back to back while only overviews arrive would take the cores the
// decoders need; a frame when one is ready, with a larger budget, fills in as
// fast and the world stays as it is otherwise. Any input asks for frames of
// its own, which fill in within the small budget.
void WorldApp::fillInWhenReady() {
    if (frameWanted || loadingState >= 0 || !theFillIn().nextIsReady()) return;
    fillInOnlyFrame = true;
    requestFrame();
}

void WorldApp::showFillInProgress() {
    const OverviewFillIn& filling = theFillIn();
    const std::size_t files = filling.files.size();
    if (files == 0) return;
    scene->setHudLine(filling.done() ? "" : loadingProgressText(filling.taken, files), kLoadingLine);
    if (filling.unreadable > 0) scene->setHudLine(unreadableFilesMessage(filling.unreadable, files), kUnreadableFilesLine);
}

// In a world of files pages may stand behind the counters: a light band
// keeps them readable. The seed's world draws them bare.
void WorldApp::drawCounters() const {
    const std::string lines[] = {"Object Count: " + formatNumber(static_cast<float>(scene->objects.size())), fpsText()};
    const int baselines[] = {20, 50};
    for (int i = 0; i < 2; ++i) {
        if (scene->gallery.active()) drawTextBackdrop(20, baselines[i], baselines[i], bitmapTextWidth(lines[i]));
        glColor3f(0, 0, 0);
        drawScreenText(20, static_cast<float>(baselines[i]), lines[i]);
    }
}

void WorldApp::requestFrame() {
    frameWanted = true;
    if (drawing) return;
    drawing = true;
    glutIdleFunc(onIdle);
}

// Without an idle callback GLUT's loop sleeps until an event or a timer is due.
// A rate measured as the frames stop is shown by one more frame first.
void WorldApp::rest() {
    if (measureBeforeRest()) {
        requestFrame();
        return;
    }
    drawing = false;
    glutIdleFunc(nullptr);
}

bool WorldApp::measureBeforeRest() {
    if (fpsFrames < kFpsAtRestWindow || fpsElapsed <= 0) return false;
    fps = static_cast<float>(fpsFrames) * 1000.0f / static_cast<float>(fpsElapsed);
    fpsFrames = 0;
    fpsElapsed = 0;
    return true;
}

std::string WorldApp::fpsText() const { return "FPS: " + (fps > 0 ? formatNumber(fps) : std::string()); }

// Flights and glides advance, drag steps and grab anchors are carried out,
// and picks are served by frames; the loading pass needs the second frame.
// A world filling in asks for its frames by the tick (fillInWhenReady).
bool WorldApp::worldInMotion() const {
    if (loadingState >= 0 || scene->flightActive || scene->pickRequested) return true;
    for (const WorldObject* object : scene->objects)
        if (object->animating || object->dragPending || object->anchorPending) return true;
    return childrenAwaitRegistration(*scene);
}

// Deleted objects free their records, lists and textures in the tick; the
// C library keeps that heap unless asked. A falling count is the sign, seen
// once the frame after the deletion has been drawn and the driver has let go
// of what it drew with.
// Decoding a full texture frees buffers of several megabytes, which
// the allocator would otherwise keep, as it keeps a deleted object's.
void WorldApp::handBackFreedMemory() {
    std::size_t objects = scene->objects.size();
    const TextureRegistry& registry = theTextureRegistry();
    const unsigned long fullTextureChanges = registry.counts().fullTextureLoads + registry.counts().fullTextureDrops;
    if (objects < objectsLastFrame || fullTextureChanges != fullTextureChangesLastFrame) malloc_trim(0);
    objectsLastFrame = objects;
    fullTextureChangesLastFrame = fullTextureChanges;
}

void WorldApp::updateFps() { countFrame(elapsedMilliseconds()); }

// The rate while drawing: the frame after a rest starts a new run, and the
// time before it counts for nothing, so at rest the last rate stays shown.
void WorldApp::countFrame(std::clock_t now) {
    frameCount += 1;
    if (!rested) {
        fpsFrames += 1;
        fpsElapsed += now - lastFpsClock;
    }
    rested = false;
    lastFpsClock = now;
    if (fpsFrames < kFpsWindow) return;
    float elapsed = static_cast<float>(fpsElapsed) / 1000.0f;
    // Fifty frames within one clock tick leave the last rate standing.
    if (elapsed > 0) fps = kFpsWindow / elapsed;
    fpsFrames = 0;
    fpsElapsed = 0;
}
