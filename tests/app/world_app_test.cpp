#include "app/world_app.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/callbacks.h"
#include "app/frame_pacer.h"
#include "app/light_rig.h"
#include "camera/camera.h"
#include "gl_test.h"
#include "input/interaction_controller.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

// After GoogleTest: the X headers define macros that clash with its names.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

int countLines(const std::string& text, const std::string& start) {
    int count = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (text.compare(at, start.size(), start) == 0) ++count;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return count;
}

// The application's objects as WorldApp::startUp builds them, in the test
// window instead of a new one.
struct AppTest : GlTest {
    WorldApp app;
    Scene* scene = nullptr;
    std::string savedDirectory;
    std::string runFolder;

    void SetUp() override {
        GlTest::SetUp();
        app.createObjects();
        scene = app.scene;
        app.lastFpsClock = elapsedMilliseconds();
        theApp = &app;
        theController = app.controller;
        // An empty run folder: every load fails fast and is reported.
        char folder[] = "/tmp/orrelan-app-XXXXXX";
        runFolder = mkdtemp(folder);
        char here[4096];
        savedDirectory = getcwd(here, sizeof here);
        ASSERT_EQ(chdir(runFolder.c_str()), 0);
    }

    void TearDown() override {
        theController = nullptr;
        theApp = nullptr;
        ASSERT_EQ(chdir(savedDirectory.c_str()), 0);
        rmdir(runFolder.c_str());
    }
};

}  // namespace

TEST_F(AppTest, LoadingPassRunsOnceOnTheSecondFrameWhicheverPathDrawsIt) {
    using FramePath = void (*)();
    const FramePath paths[] = {
        [] { onDisplay(); },
        [] { onReshape(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT)); },
    };
    for (FramePath first : paths) {
        for (FramePath second : paths) {
            for (WorldObject* object : scene->objects) delete object;
            scene->objects.clear();
            app.loadingState = 0;
            testing::internal::CaptureStdout();
            first();
            EXPECT_EQ(app.loadingState, 1);
            EXPECT_EQ(scene->objects.size(), 0u);
            second();
            EXPECT_EQ(app.loadingState, -1);
            EXPECT_EQ(scene->objects.size(), 101u);
            onDisplay();
            std::string output = testing::internal::GetCapturedStdout();
            EXPECT_EQ(scene->objects.size(), 101u) << "the third frame loads nothing";
            EXPECT_EQ(app.loadingState, -1);
            EXPECT_EQ(countLines(output, "LoadTexture: Error Loading file"), 107);
            EXPECT_EQ(countLines(output, "Error opening file \"Models/ship01.obj\""), 1);
        }
    }
}

TEST_F(AppTest, FrameRateIsZeroUntilTheFiftiethFrameThenTheMean) {
    app.loadingState = -1;
    for (int i = 0; i < 49; ++i) app.updateFps();
    EXPECT_EQ(app.fps, 0);
    app.lastFpsClock = elapsedMilliseconds() - 1000;
    app.updateFps();
    // 50 frames in a second and a few microseconds: a mean over 49 would show 49.
    EXPECT_GT(app.fps, 49.5f);
    EXPECT_LE(app.fps, 50);

    // A measurement within one clock reading keeps the last rate.
    float last = app.fps;
    for (int i = 0; i < 49; ++i) app.updateFps();
    app.lastFpsClock = elapsedMilliseconds() + 5000;
    app.updateFps();
    EXPECT_EQ(app.fps, last);
}

TEST_F(AppTest, ReshapeToHeightZeroKeepsTheLastAspect) {
    app.loadingState = -1;
    int w = glutGet(GLUT_WINDOW_WIDTH);
    int h = glutGet(GLUT_WINDOW_HEIGHT);
    app.reshape(w, h);
    double aspect = app.aspect;
    EXPECT_DOUBLE_EQ(aspect, static_cast<double>(w) / h);
    app.reshape(w, 0);
    EXPECT_DOUBLE_EQ(app.aspect, aspect);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (double value : projection) EXPECT_TRUE(std::isfinite(value));
    GLdouble modelView[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelView[i], i % 5 == 0 ? 1 : 0) << "model-view is the identity";
    app.reshape(w, h);
}

TEST_F(AppTest, LightsShineFromFixedWorldDirections) {
    app.loadingState = -1;
    // Two camera poses, one turned half round: light 0's eye-space direction
    // must turn with the view, so its world direction stays the same.
    for (float yaw : {0.0f, 180.0f}) {
        app.camera->yaw = yaw;
        app.renderFrame();
        GLfloat position[4];
        glGetLightfv(GL_LIGHT0, GL_POSITION, position);
        EXPECT_EQ(position[3], 0) << "directional";
        glPushMatrix();
        glLoadIdentity();
        app.camera->applyView();
        GLdouble view[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, view);
        glPopMatrix();
        // Eye-space light direction back to world space with the view's transpose.
        double worldX = view[0] * position[0] + view[1] * position[1] + view[2] * position[2];
        double worldY = view[4] * position[0] + view[5] * position[1] + view[6] * position[2];
        double worldZ = view[8] * position[0] + view[9] * position[1] + view[10] * position[2];
        EXPECT_NEAR(worldX, 50, 1e-2) << yaw;
        EXPECT_NEAR(worldY, 100, 1e-2) << yaw;
        EXPECT_NEAR(worldZ, 150, 1e-2) << yaw;
    }
}

namespace {

using PaceClock = std::chrono::steady_clock;

double millisecondsSince(PaceClock::time_point start) {
    return std::chrono::duration<double, std::milli>(PaceClock::now() - start).count();
}

// An event of our own on the window's connection, as input would arrive.
void sendClientMessage() {
    Display* display = glXGetCurrentDisplay();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = glXGetCurrentDrawable();
    event.xclient.format = 32;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
}

// Lets the events queued so far be handled, as the main loop would.
void drainEvents() {
    for (int i = 0; i < 5; ++i) glutMainLoopEvent();
}

struct PacingTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        app.loadingState = -1;
        drainEvents();
    }
    void TearDown() override {
        // The timer re-arms itself while there is an application; without
        // one its last firing ends it. A redraw meanwhile must not reach it.
        glutDisplayFunc([] {});
        theApp = nullptr;
        PaceClock::time_point start = PaceClock::now();
        while (millisecondsSince(start) < 40) glutMainLoopEvent();
        AppTest::TearDown();
    }
};

}  // namespace

// Between frames the idle callback waits, but never past a due tick and
// never while an event waits: what a plain sleep there would hold off.
TEST_F(PacingTest, TheWaitBetweenFramesEndsForTheTickAndForInput) {
    FramePacer& pacer = app.pacer;
    struct WaitCase {
        const char* what;
        int tickInMs;      // -1: no tick known
        bool eventQueued;
        double atLeastMs, atMostMs;
    };
    const WaitCase cases[] = {
        {"nothing due: waits for the frame", -1, false, 14, 40},
        {"tick due in 4 ms", 4, false, 3, 11},
        {"an event already queued", -1, true, 0, 6},
    };
    // A stray event of the window manager ends a wait early too, so each
    // case has several tries to show its wait (other programs on the display
    // make the window manager send some).
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> waits;
        bool within = false;
        for (int attempt = 0; attempt < 20 && !within; ++attempt) {
            drainEvents();
            pacer.tickDueMs = c.tickInMs < 0 ? -1 : glutGet(GLUT_ELAPSED_TIME) + c.tickInMs;
            pacer.nextFrame = PaceClock::now() + pacer.period;
            if (c.eventQueued) sendClientMessage();
            PaceClock::time_point start = PaceClock::now();
            EXPECT_FALSE(pacer.frameDue());
            waits.push_back(millisecondsSince(start));
            within = waits.back() >= c.atLeastMs && waits.back() <= c.atMostMs;
        }
        EXPECT_TRUE(within) << "waited " << ::testing::PrintToString(waits) << " ms, wanted " << c.atLeastMs
                            << " to " << c.atMostMs;
    }
    // Once the period has passed the frame is due at once, and the next one a period later.
    pacer.tickDueMs = -1;
    pacer.nextFrame = PaceClock::now();
    PaceClock::time_point due = pacer.nextFrame;
    EXPECT_TRUE(pacer.frameDue());
    EXPECT_EQ(pacer.nextFrame - due, pacer.period);
}

// The loop as GLUT runs it: events and timers, then the idle callback. The
// frames come at no more than 60 a second (fewer on a loaded machine) and a
// held arrow key moves the camera by the tick. (Whether a wait ends for a due
// tick is shown above: in this loop the timer re-arms from when it runs, so it
// settles just after the frames and a wait that ignored it would hardly show.)
TEST_F(PacingTest, PacedLoopDrawsAtSixtyHertzAndAHeldKeyMovesTheCameraByTheTick) {
    app.startPacing();
    if (app.pacer.displayPaces) GTEST_SKIP() << "this display paces the swaps itself (" << app.pacer.swapControl << ")";
    glutTimerFunc(app.timerIntervalMs, onTimer, 0);
    app.pacer.tickDueMs = glutGet(GLUT_ELAPSED_TIME) + app.timerIntervalMs;
    app.controller->moveForward = 1;

    int ticks = 0, idleFrames = 0;
    float lastX = app.camera->x, lastZ = app.camera->z;
    PaceClock::time_point start = PaceClock::now();
    while (millisecondsSince(start) < 1500) {
        glutMainLoopEvent();
        if (app.camera->x != lastX || app.camera->z != lastZ) {
            ++ticks;
            lastX = app.camera->x;
            lastZ = app.camera->z;
        }
        unsigned frames = app.frameCount;
        onIdle();
        if (app.frameCount != frames) ++idleFrames;
    }
    app.controller->moveForward = 0;

    // Frames of the idle callback only: an expose (other windows come and go
    // on the test display) has the display callback draw one at once.
    double framesPerSecond = idleFrames / (millisecondsSince(start) / 1000);
    EXPECT_LE(framesPerSecond, 61);
    EXPECT_GE(ticks, 40) << "the held key moved the camera tick by tick";
}

namespace {

double residentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    int read = file ? std::fscanf(file, "%ld %ld", &size, &resident) : 0;
    if (file) std::fclose(file);
    return read == 2 ? static_cast<double>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace

// Freed heap that the C library keeps (small blocks below one still in use)
// goes back to the system after a frame that follows deletions, and only then.
TEST_F(AppTest, TheFrameAfterDeletionsHandsFreedHeapBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator holds freed memory in quarantine";
#endif
    app.loadingState = -1;
    std::vector<WorldObject*> documents;
    for (int i = 0; i < 50; ++i) {
        WorldObject* document = new WorldObject();
        document->initDocument(static_cast<float>(i), 10, 0, app.camera, 0, false);
        scene->addObject(document);
        documents.push_back(document);
    }
    app.renderFrame();

    // Blocks below the allocator's mmap threshold; every other one freed
    // leaves holes between live ones, which the C library keeps.
    const size_t blockCount = 2000, blockSize = 64 * 1024;
    const double freedBytes = static_cast<double>(blockCount / 2 * blockSize);
    std::vector<char*> blocks;
    for (size_t i = 0; i < blockCount; ++i) {
        blocks.push_back(new char[blockSize]);
        std::memset(blocks.back(), 1, blockSize);
    }
    for (size_t i = 0; i < blockCount; i += 2) delete[] blocks[i];
    double held = residentBytes();

    app.renderFrame();  // nothing deleted since the last frame
    EXPECT_GT(residentBytes(), held - freedBytes / 4) << "kept while nothing was deleted";

    for (int i = 0; i < 10; ++i) scene->deleteObject(documents[i]);
    app.renderFrame();
    EXPECT_LT(residentBytes(), held - freedBytes / 2) << "handed back after the frame that follows the deletion";
    for (size_t i = 1; i < blockCount; i += 2) delete[] blocks[i];
}
