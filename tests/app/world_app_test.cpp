#include "app/world_app.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/callbacks.h"
#include "app/frame_pacer.h"
#include "app/kept_world.h"
#include "app/light_rig.h"
#include "app/process_parts.h"
#include "assets/full_texture_loader.h"
#include "assets/texture_registry.h"
#include "camera/camera.h"
#include "flat_images.h"
#include "gl_test.h"
#include "test_files.h"
#include "input/interaction_controller.h"
#include "scene/collection.h"
#include "scene/message_lines.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

// After GoogleTest: the X headers define macros that clash with its names.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// A key event as the keyboard hands it over: one key for each binding.
KeyEvent key(int binding, bool pressed) {
    KeyEvent event;
    event.pressed = pressed;
    event.keycode = static_cast<unsigned>(binding % 248 + 8);
    event.binding = binding;
    return event;
}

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
        theProcess.textures = &theTextureRegistry();  // as the program's begin sets it, for the callbacks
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

// The line never reads 0: nothing until a rate is measured; the world coming
// to rest measures the frames drawn since the last window when there are ten
// or more; the loading frame gives the progress frames' rate and counts in no
// window of its own.
TEST_F(AppTest, TheFpsLineShowsNothingUntilMeasuredThenTheLastRateDrawnBackToBack) {
    app.lastFpsClock = 0;
    std::clock_t now = 0;
    EXPECT_EQ(app.fpsText(), "FPS: ");
    for (int i = 0; i < 9; ++i) app.countFrame(now += 20);
    EXPECT_FALSE(app.measureBeforeRest()) << "nine frames are too few";
    EXPECT_EQ(app.fpsText(), "FPS: ");
    app.countFrame(now += 20);
    EXPECT_TRUE(app.measureBeforeRest());
    EXPECT_EQ(app.fpsText(), "FPS: 50");
    app.rested = true;
    now += 3000;
    for (int i = 0; i < 11; ++i) app.countFrame(now += 10);
    EXPECT_TRUE(app.measureBeforeRest());
    EXPECT_FLOAT_EQ(app.fps, 100) << "the frame after the rest left out";

    app.fps = 0;
    app.fpsFrames = 0;
    app.fpsElapsed = 0;
    app.loadingState = 0;
    testing::internal::CaptureStdout();
    app.renderFrame();
    unsigned framesBefore = app.fpsFrames;
    app.renderFrame();  // the loading frame
    testing::internal::GetCapturedStdout();
    EXPECT_GT(app.fps, 0) << "the progress frames' rate";
    EXPECT_EQ(app.fpsFrames, framesBefore) << "the loading frame counts in no window";
}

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

// The clock is given, so the rule is shown exactly: the mean over 50 frames
// drawn back to back, the time of a rest (a tick that found nothing to do and
// no frame wanted) left out, and the last rate kept through a rest.
TEST_F(AppTest, FrameRateIsTheMeanOverFiftyFramesDrawnBackToBackRestsLeftOut) {
    app.lastFpsClock = 0;
    std::clock_t now = 0;
    for (int i = 0; i < 49; ++i) app.countFrame(now += 20);
    EXPECT_EQ(app.fps, 0) << "0 until the 50th frame";
    app.countFrame(now += 20);
    EXPECT_FLOAT_EQ(app.fps, 50) << "50 frames 20 ms apart";

    // 25 frames 10 ms apart, a rest of 5 s, 25 more: the rate while drawing.
    for (int i = 0; i < 25; ++i) app.countFrame(now += 10);
    app.rested = true;
    now += 5000;
    for (int i = 0; i < 25; ++i) app.countFrame(now += 10);
    EXPECT_FLOAT_EQ(app.fps, 50) << "the frame after the rest is not counted yet";
    app.countFrame(now += 10);
    EXPECT_FLOAT_EQ(app.fps, 100) << "the rest counted for nothing";

    // Lone frames after rests leave the rate as it was, however long the rests.
    for (int i = 0; i < 120; ++i) {
        app.rested = true;
        app.countFrame(now += 2000);
    }
    EXPECT_FLOAT_EQ(app.fps, 100);
    EXPECT_EQ(app.frameCount, 50u + 51u + 120u) << "every frame is counted as drawn";

    // Fifty frames within one clock reading keep the last rate.
    for (int i = 0; i < 50; ++i) app.countFrame(now);
    EXPECT_FLOAT_EQ(app.fps, 100);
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
    // Once the period has passed the frame is due at once, and the next one
    // 1/60 s later: the display's rate, not some other period.
    pacer.tickDueMs = -1;
    pacer.nextFrame = PaceClock::now();
    PaceClock::time_point due = pacer.nextFrame;
    EXPECT_TRUE(pacer.frameDue());
    EXPECT_NEAR(std::chrono::duration<double>(pacer.nextFrame - due).count(), 1.0 / 60, 1e-6);
}

// Input that arrives during the wait ends it: the wait watches the X
// connection, where a sleep would hold the event until the frame is due. The
// event comes from another connection while the wait runs; a try counts when
// the event was sent well before the frame was due (a busy machine may send it
// late, or wake the wait late: then it tries again).
TEST_F(PacingTest, InputArrivingDuringTheWaitEndsItAtOnce) {
    FramePacer& pacer = app.pacer;
    Window window = glXGetCurrentDrawable();
    std::vector<double> lateBy;
    bool shown = false;
    for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
        drainEvents();
        pacer.tickDueMs = -1;
        PaceClock::time_point start = PaceClock::now();
        pacer.nextFrame = start + std::chrono::milliseconds(60);
        PaceClock::time_point sent{};
        std::thread sender([&] {
            Display* other = XOpenDisplay(nullptr);
            if (!other) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.format = 32;
            XSendEvent(other, window, False, NoEventMask, &event);
            XFlush(other);
            sent = PaceClock::now();
            XCloseDisplay(other);
        });
        EXPECT_FALSE(pacer.frameDue());
        PaceClock::time_point ended = PaceClock::now();
        sender.join();
        ASSERT_NE(sent, PaceClock::time_point{}) << "no second connection to the display";
        if (sent > pacer.nextFrame - std::chrono::milliseconds(30)) continue;  // sent too late to tell
        lateBy.push_back(std::chrono::duration<double, std::milli>(ended - sent).count());
        shown = lateBy.back() < 15;
    }
    EXPECT_TRUE(shown) << "the wait ended " << ::testing::PrintToString(lateBy)
                       << " ms after the event, not at once";
}

// The loop as GLUT runs it: events and timers, then the idle callback. The
// frames come at no more than 60 a second (fewer on a loaded machine) and a
// held arrow key moves the camera by the tick: 1.5 units each, however many
// frames are drawn. (Whether a wait ends for a due tick is shown above: in
// this loop the timer re-arms from when it runs, so it settles just after the
// frames and a wait that ignored it would hardly show.)
TEST_F(PacingTest, PacedLoopDrawsAtSixtyHertzAndAHeldKeyMovesTheCameraByTheTick) {
    app.startPacing();
    if (app.pacer.displayPaces) GTEST_SKIP() << "this display paces the swaps itself (" << app.pacer.swapControl << ")";
    glutTimerFunc(app.timerIntervalMs, onTimer, 0);
    app.pacer.tickDueMs = glutGet(GLUT_ELAPSED_TIME) + app.timerIntervalMs;
    onKey(key(specialKey(GLUT_KEY_RIGHT), true));  // a level strafe: no bound of the camera stops it

    // A timer expires once per pass of GLUT's loop, and it re-arms for 16 ms
    // from when it ran: one tick at most per pass, each one seen here.
    int ticks = 0, idleFrames = 0;
    float startX = app.camera->x, startZ = app.camera->z;
    float lastX = startX, lastZ = startZ;
    PaceClock::time_point start = PaceClock::now();
    while (millisecondsSince(start) < 1500) {
        glutMainLoopEvent();
        if (app.camera->x != lastX || app.camera->z != lastZ) {
            ++ticks;
            lastX = app.camera->x;
            lastZ = app.camera->z;
        }
        unsigned frames = app.frameCount;
        if (app.drawing) onIdle();
        if (app.frameCount != frames) ++idleFrames;
    }
    onKey(key(specialKey(GLUT_KEY_RIGHT), false));

    // Frames of the idle callback only: an expose (other windows come and go
    // on the test display) has the display callback draw one at once.
    double framesPerSecond = idleFrames / (millisecondsSince(start) / 1000);
    EXPECT_LE(framesPerSecond, 61);
    EXPECT_GE(idleFrames, 5) << "the moving camera was drawn";
    EXPECT_GE(ticks, 10) << "the held key moved the camera";
    float travelled = std::hypot(app.camera->x - startX, app.camera->z - startZ);  // level: y stays
    EXPECT_NEAR(travelled, 1.5f * ticks, 0.01f * ticks) << ticks << " ticks, " << idleFrames << " frames";
}


namespace {

// What a frame shows, as numbers: the camera, the objects (place, size,
// colours, motion), the overlay, the menus and the world's switches. A change
// of any of them must be followed by a frame.
std::vector<float> shownState(const WorldApp& app) {
    const Scene& scene = *app.scene;
    const Camera& camera = *app.camera;
    std::vector<float> state{camera.x, camera.y, camera.z, camera.yaw, camera.pitch,
                             static_cast<float>(scene.objects.size()), static_cast<float>(scene.openMenus.size()),
                             static_cast<float>(scene.skyTextured), static_cast<float>(scene.groundLit),
                             static_cast<float>(scene.groundTextured), static_cast<float>(scene.rects.size()),
                             static_cast<float>(scene.collections.size()), app.fps};
    for (const WorldObject* object : scene.objects) {
        state.insert(state.end(), {object->x, object->y, object->z, object->scale, object->tintColor[0],
                                   object->tintColor[1], object->tintColor[2]});
    }
    auto number = [](int value) { return static_cast<float>(value); };
    for (const OverlayDisc& disc : scene.discs) state.insert(state.end(), {number(disc.x), number(disc.y), disc.radius});
    for (const OverlayRect& rect : scene.rects)
        state.insert(state.end(), {number(rect.x0), number(rect.y0), number(rect.x1), number(rect.y1)});
    for (const std::string& line : scene.hudLines) state.push_back(static_cast<float>(std::hash<std::string>{}(line)));
    return state;
}

// The real loop with the real timer and callbacks, as glutMainLoop runs it:
// events and timers, then the idle callback while one is registered, or else
// a sleep until the next event or timer (GLUT's own sleep, here a short poll).
struct RestTest : PacingTest {
    unsigned framesAtLastChange = 0;  // frames drawn when the shown state last changed
    std::vector<float> lastState;
    bool sawChange = false;
    long eventMask = 0;
    std::function<void()> beforeLoading;  // a fixture's own world, set up before the loading pass

    // Other tests share the display: their pointer moves and their windows
    // coming and going would reach this window as input and exposes. The
    // tests here give the input through the callbacks, as GLUT would.
    void SetUp() override {
        Display* display = glXGetCurrentDisplay();
        Window window = glXGetCurrentDrawable();
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        eventMask = attributes.your_event_mask;
        XSelectInput(display, window, StructureNotifyMask);
        XSync(display, False);
        PacingTest::SetUp();
        app.loadingState = 0;
        if (beforeLoading) beforeLoading();
        testing::internal::CaptureStdout();  // the empty run folder's load failures
        app.renderFrame();
        app.renderFrame();
        testing::internal::GetCapturedStdout();
        app.startPacing();
        app.pacer.displayPaces = false;
        glutTimerFunc(app.timerIntervalMs, onTimer, 0);
        lastState = shownState(app);
        ASSERT_TRUE(settle()) << "the start-up world never came to rest";
    }

    void TearDown() override {
        PacingTest::TearDown();
        XSelectInput(glXGetCurrentDisplay(), glXGetCurrentDrawable(), eventMask);
    }

    // A change made by input or a tick must be drawn by a later frame (GLUT
    // draws an expose after the events and timers of its pass). Of what a
    // frame changes itself, the places of gliding and dragged objects are
    // drawn by it; the camera of a flight step, the object count of children
    // it registers and the frame rate it measures only by the next one.
    void step() {
        unsigned framesBefore = app.frameCount;
        glutMainLoopEvent();
        noteChange(shownState(app), framesBefore);
        if (app.drawing) {
            std::vector<float> carried = carriedByTheFrame();
            onIdle();
            if (carriedByTheFrame() != carried) {
                framesAtLastChange = app.frameCount;
                sawChange = true;
            }
            lastState = shownState(app);
        } else {
            pollfd connection{ConnectionNumber(glXGetCurrentDisplay()), POLLIN, 0};
            poll(&connection, 1, 1);
        }
    }

    void noteChange(const std::vector<float>& state, unsigned frames) {
        if (state == lastState) return;
        framesAtLastChange = frames;
        sawChange = true;
        lastState = state;
    }

    std::vector<float> carriedByTheFrame() const {
        const Camera& camera = *app.camera;
        return {camera.x, camera.y, camera.z, camera.yaw, camera.pitch, app.fps,
                static_cast<float>(app.scene->objects.size())};
    }

    // Counted in what happens, not in time, so that a busy machine only takes longer.
    void loopUntil(const std::function<bool()>& done) {
        PaceClock::time_point start = PaceClock::now();
        while (!done() && millisecondsSince(start) < 10000) step();
        EXPECT_TRUE(done()) << "not within 10 s";
    }

    void loopFor(double ms) {
        PaceClock::time_point start = PaceClock::now();
        while (millisecondsSince(start) < ms) step();
    }

    // Where the frame draws the object's centre, in GLUT's window pixels (y down).
    bool onScreen(const WorldObject& object, int& x, int& y) {
        app.setProjection();
        glPushMatrix();
        app.camera->applyView();
        GLdouble modelView[16], projection[16], wx, wy, wz;
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glPopMatrix();
        gluProject(object.x, object.y, object.z, modelView, projection, viewport, &wx, &wy, &wz);
        x = static_cast<int>(wx);
        y = viewport[3] - static_cast<int>(wy);

        return wz < 1 && x > 0 && y > 0 && x < viewport[2] && y < viewport[3];
    }

    // Runs the loop until it has rested for 300 ms: no frame, no idle
    // callback. False when it never rests (10 s).
    bool settle() {
        PaceClock::time_point start = PaceClock::now(), quietSince = start;
        unsigned frames = app.frameCount;
        while (millisecondsSince(start) < 10000) {
            step();
            if (app.drawing || app.frameCount != frames) {
                quietSince = PaceClock::now();
                frames = app.frameCount;
            } else if (millisecondsSince(quietSince) >= 300) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace

// At rest the loop draws nothing and has no idle callback: it sleeps until
// an event or the tick, and the ticks that find nothing to do ask for nothing.
// Counted in frames, so a busy machine changes nothing.
// A window manager that sizes the window late (a busy display) makes a
// reshape, which is drawn at once as it should be: such a rest is measured again.
TEST_F(RestTest, AtRestNoFrameIsDrawnAndTheLoopSleeps) {
    unsigned frames = 0;
    float fps = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
        frames = app.frameCount;
        fps = app.fps;
        loopFor(1500);
        if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height) break;
        ASSERT_TRUE(settle()) << "no rest after the window was resized";
    }
    EXPECT_EQ(app.frameCount, frames) << "frames drawn at rest";
    EXPECT_FALSE(app.drawing) << "an idle callback at rest";
    EXPECT_TRUE(app.rested) << "the ticks saw the rest";
    EXPECT_EQ(app.fps, fps) << "the frame rate shown stays";
}

// A large photograph's full texture that the worker finishes while the loop
// rests: the next tick uploads it and asks for the frame that shows it.
TEST_F(RestTest, AFullTextureFinishedAtRestIsUploadedByTheTickWhichAsksForAFrame) {
    TextureRegistry& registry = theTextureRegistry();
    GLuint texture = acquireSharedTexture(files::flatJpeg(2048, 1024).c_str());
    ASSERT_TRUE(registry.measuresShownSize(texture));
    const SharedTexture* shared = registry.find(texture);
    ASSERT_TRUE(settle());
    registry.noteShownSize(texture, 1000);  // as a frame notes a document filling the screen
    registry.planLevels();
    FullTextureLoader& loader = theFullTextureLoader();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (bool finished = false; !finished; std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker never finished";
        std::lock_guard<std::mutex> lock(loader.mutex);
        finished = !loader.finished.empty();
    }
    ASSERT_FALSE(app.drawing);
    ASSERT_EQ(shared->fullTextureName, 0u);
    onTimer(0);
    EXPECT_NE(shared->fullTextureName, 0u) << "not uploaded";
    EXPECT_TRUE(app.drawing) << "no frame asked for";
    EXPECT_TRUE(settle());
    releaseSharedTexture(texture);
}

// A file's name too long for its message line loses its middle, never a
// part of a character, and keeps its start and its end (the time it was set aside).
TEST(ShortenedInMiddleTest, KeepsBothEndsWhole) {
    struct Case {
        std::string text;
        std::size_t room;
        std::string shortened;
    };
    const Case cases[] = {
        {"pictures-0123.json", 40, "pictures-0123.json"},
        {"pictures-0123.json", 18, "pictures-0123.json"},
        {"pictures-0123456789abcdef.json.unreadable-20270102-181500", 30, "pictures-0123...0270102-181500"},
        {"\xc3\xa9t\xc3\xa9-0123456789.json", 11, "\xc3\xa9t...json"},  // never half an \xc3\xa9
        {"abcdef", 3, "..."},
        {"abcdef", 2, ".."},
    };
    for (const Case& c : cases) {
        std::string got = shortenedInMiddle(c.text, c.room);
        EXPECT_EQ(got, c.shortened) << c.text << " in " << c.room;
        EXPECT_LE(got.size(), c.room) << c.text;
    }
}

// A world of the user's files, its arrangement kept in a state folder of the
// test's own.
struct FilesRestTest : RestTest {
    std::string home;
    FilesRestTest() {
        beforeLoading = [this] {
            char folder[] = "/tmp/orrelan-kept-rest-XXXXXX";
            home = mkdtemp(folder);
            setenv("XDG_STATE_HOME", (home + "/state").c_str(), 1);
            for (const char* name : {"a.png", "b.png"}) {
                std::string path = home + "/" + name;
                files::writeFile(path, files::readFile(files::flatPng(64, 48)));
                app.commandLine.documentPaths.push_back(path);
            }
            app.commandLine.givenPaths = {home};
            app.kept = new KeptWorld();
            app.kept->open(app.commandLine.givenPaths, app.commandLine.givenPaths, false);
        };
    }
    void TearDown() override {
        RestTest::TearDown();
        delete app.kept;
        app.kept = nullptr;
        unsetenv("XDG_STATE_HOME");
        std::filesystem::remove_all(home);
    }
};

// The keeper looks at the world four times a second: at rest it must find
// nothing to say and ask for no frame.
TEST_F(FilesRestTest, AWorldOfFilesRestsToo) {
    ASSERT_TRUE(app.kept->begun);
    unsigned frames = app.frameCount;
    loopFor(1500);
    EXPECT_EQ(app.frameCount, frames) << "frames drawn at rest";
    EXPECT_TRUE(app.rested);
}

// A change that cannot be written (the disk full, as a file size limit has
// it, which holds for root too): the failure is drawn by itself a few
// seconds later, without any input to draw it, and then the world rests.
TEST_F(FilesRestTest, AFailedWriteIsShownWithoutFurtherInput) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited;
    getrlimit(RLIMIT_FSIZE, &unlimited);
    rlimit full{16, unlimited.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    struct Unlimit {
        rlimit was;
        ~Unlimit() { setrlimit(RLIMIT_FSIZE, &was); }
    } unlimit{unlimited};
    app.controller->toggleSwitch(app.scene->groundLit, "Toggle Ground Lighting");  // as `y` does, then nothing more
    loopUntil([&] { return app.scene->hudLines[kArrangementSaveLine].find("Arrangement not saved") == 0; });
    ASSERT_TRUE(settle()) << "no rest after the failure was shown";
    EXPECT_GT(app.frameCount, framesAtLastChange) << "the failure was never drawn";
    unsigned frames = app.frameCount;
    loopFor(1500);
    EXPECT_EQ(app.frameCount, frames) << "the failure keeps asking for frames";
}

// Every kind of change is drawn, and the last change of what is shown is
// followed by a frame before the loop rests again: a frame at once for
// input, frames while a key is held, a flight flies or children glide, a
// frame after a pick is served and after the tick applies it, after a menu
// opens and after it closes, after children are registered, and at once on
// an expose or a reshape.
TEST_F(RestTest, EveryChangeIsDrawnAndTheLoopRestsAfterIt) {
    InteractionController& controller = *app.controller;
    const int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    auto chooseCollectionItem = [&](int id) {
        controller.menuCollection = controller.collections.back();
        controller.collectionMenuOpen = true;
        controller.menuHitId = id;
        controller.menuClickPending = true;
    };
    struct ChangeCase {
        const char* what;
        std::function<void()> change;
        unsigned atLeastFrames;
    };
    const ChangeCase cases[] = {
        {"the pointer moves (the disc follows)", [&] { onPassiveMotion(200, 300); }, 1},
        {"a key press", [&] { onKey(key('y', true)); onKey(key('y', false)); }, 1},
        {"a rubber band", [&] { onMouse(LeftButton, ButtonDown, 5, 5); onMotion(60, 60); }, 1},
        {"a click on a document: the pick's frame, then the tint's",
         [&] {
             onMouse(LeftButton, ButtonUp, 60, 60);  // ends the band
             ASSERT_TRUE(settle());
             int x = 0, y = 0;
             bool found = false;
             for (const WorldObject* object : app.scene->objects)
                 if (object->kind == ObjectKind::Document && (found = onScreen(*object, x, y))) break;
             ASSERT_TRUE(found) << "no document in view";
             onMouse(LeftButton, ButtonDown, x, y);
             onMouse(LeftButton, ButtonUp, x, y);
         },
         2},
        {"a held bracket key scales the selection",
         [&] {
             ASSERT_EQ(controller.selected.size(), 1u) << "the click selected its document";
             float scale = controller.selected.front()->scale;
             onKey(key(']', true));
             loopUntil([&] { return controller.selected.front()->scale >= scale + 1.5f; });  // three ticks
             onKey(key(']', false));
         },
         2},
        {"a drag of the selection",
         [&] {
             controller.dragActive = true;  // what a Ctrl press records
             unsigned frames = app.frameCount;
             onMotion(width / 2 + 40, height / 2);
             loopUntil([&] { return app.frameCount >= frames + 2; });
             onMotion(width / 2 + 80, height / 2 + 20);
             loopUntil([&] { return app.frameCount >= frames + 4; });
             controller.dragActive = false;
         },
         3},
        {"a held arrow key",
         [&] {
             float x = app.camera->x, z = app.camera->z;
             onKey(key(specialKey(GLUT_KEY_LEFT), true));
             loopUntil([&] { return std::hypot(app.camera->x - x, app.camera->z - z) >= 4.4f; });  // three ticks
             onKey(key(specialKey(GLUT_KEY_LEFT), false));
         },
         2},
        {"a flight back to a bookmark",
         [&] {
             app.scene->storeBookmark(3);
             float x = app.camera->x, z = app.camera->z;
             onKey(key(specialKey(GLUT_KEY_DOWN), true));
             loopUntil([&] { return std::hypot(app.camera->x - x, app.camera->z - z) >= 15; });
             onKey(key(specialKey(GLUT_KEY_DOWN), false));
             onKey(key('3', true));
         },
         10},
        {"a right click opens the general menu",
         [&] {
             onMouse(RightButton, ButtonDown, width / 2, 30);
             onMouse(RightButton, ButtonUp, width / 2, 30);
         },
         2},
        {"a left click closes it", [&] { onMouse(LeftButton, ButtonDown, 5, 5); onMouse(LeftButton, ButtonUp, 5, 5); },
         2},
        {"'n' makes a collection", [&] { onKey(key('n', true)); }, 1},
        // What a left press on an item of the collection menu records: nothing
        // asks for a frame but the tick that runs the command.
        {"\"Add 20 Children\": registered by a frame, drawn whole by the next",
         [&] { chooseCollectionItem(150); }, 2},
        {"\"Sort in Spiral\": the children glide", [&] { chooseCollectionItem(300); }, 10},
        // (GLUT calls the display callback for an expose only while the window shows: other
        // tests' windows may cover it here.)
        {"an expose", [&] { onDisplay(); }, 1},
        {"a reshape", [&] { onReshape(width, height); }, 1},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        unsigned before = app.frameCount;
        sawChange = false;
        c.change();
        ASSERT_TRUE(settle()) << "never came to rest";
        EXPECT_GE(app.frameCount - before, c.atLeastFrames);
        if (sawChange) {
            EXPECT_GT(app.frameCount, framesAtLastChange) << "the last change was never drawn";
        }

    }
    EXPECT_EQ(app.scene->objects.size(), 101u + 1u + 20u) << "the collection and its children were made";
    EXPECT_FALSE(app.scene->flightActive);
}

// A bracket held down gives one press and, under XTest or with repeats off,
// nothing more until its release: the growth is the ticks' alone, and each
// tick's must be drawn by a frame of its own while the key is still down.
TEST_F(RestTest, AHeldBracketWithoutRepeatsKeepsFramesComingWhileThePageGrows) {
    InteractionController& controller = *app.controller;
    WorldObject* page = nullptr;
    for (WorldObject* object : app.scene->objects)
        if (object->kind == ObjectKind::Document) page = object;
    ASSERT_NE(page, nullptr);
    controller.selected = {page};
    ASSERT_TRUE(settle());
    const float scale = page->scale;
    const unsigned frames = app.frameCount;
    KeyEvent bracket;
    bracket.pressed = true;
    bracket.keycode = 35;  // the US layout's ]
    bracket.binding = ']';
    onKey(bracket);
    loopUntil([&] { return page->scale >= scale + 5; });  // ten ticks
    EXPECT_GE(app.frameCount - frames, 6u) << "frames while the key was held";
    // The growth of the last tick drawn, the key still down.
    loopUntil([&] { return app.frameCount > framesAtLastChange; });
    bracket.pressed = false;
    onKey(bracket);
    controller.selected.clear();
    EXPECT_TRUE(settle());
}

// Children registered by the frame are drawn whole (shadow and lit object
// pass) only by the next one, so that frame follows even without a glide.
TEST_F(RestTest, ChildrenRegisteredInAFrameAreDrawnByTheNext) {
    WorldObject* parent = new WorldObject();
    parent->initDocument(0, 20, 0, app.camera, 0, false);
    WorldObject* child = new WorldObject();
    child->initDocument(5, 20, 0, app.camera, 0, false);
    Collection* collection = new Collection(parent);
    app.scene->registerCollection(collection);
    collection->children.push_back(child);  // not laid out: it does not glide
    collection->members.insert(child);
    collection->pendingRegistration = true;
    app.fpsFrames = 0;  // no new frame-rate reading to show in these two frames
    app.renderFrame();
    EXPECT_FALSE(collection->pendingRegistration);
    EXPECT_TRUE(app.frameWanted) << "the frame that registers asks for the one that draws them whole";
    app.renderFrame();
    EXPECT_FALSE(app.frameWanted) << "nothing moves after that";
    app.scene->removeCollection(collection);
    delete collection;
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
