#include "app/world_app.h"

#include <GL/glut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/callbacks.h"
#include "app/light_rig.h"
#include "camera/camera.h"
#include "gl_test.h"
#include "input/interaction_controller.h"
#include "scene/scene.h"
#include "scene/world_context.h"
#include "scene/world_object.h"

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
