/*
 * Brings the application to its start-up world, files clicks in the scene's pick fields and serves
 * them, and measures the memory the process holds. SetUp has to create the objects before it can
 * borrow the scene pointer, and to enter the run folder before the loading frame is drawn.
 */
#include "start_up_world.h"

#include <unistd.h>

#include <cstdio>

#include "camera/camera.h"
#include "run_folder.h"
#include "scene_test_support.h"

void StartUpWorldTest::SetUp() {
    GlTest::SetUp();
    app.createObjects();
    scene = app.scene;
    WorkingDirectory runFolder(ORRELAN_WORLD_DATA);
    app.loadingState = 1;
    app.renderFrame();
}

void StartUpWorldTest::requestClick(const WorldObject* document) {
    WindowPoint at{static_cast<double>(windowWidth() / 2), windowHeight() - 40.0, 0};
    if (document) {
        glPushMatrix();
        app.camera->applyView();
        at = toWindow(document->x, document->y, document->z);
        glPopMatrix();
    }
    scene->pickRequested = true;
    scene->rectanglePick = false;
    scene->pickSize = 1;
    scene->pickX = static_cast<int>(at.x);
    // Projected points count y from the bottom and picks from the top, so the default point at
    // height - 40 becomes row 40.
    scene->pickY = windowHeight() - static_cast<int>(at.y);
}

void StartUpWorldTest::servePickAndDrawObjects() {
    clearTo(0, 0, 0);
    glPushMatrix();
    app.camera->applyView();
    glPolygonMode(GL_BACK, GL_LINE);
    scene->pick();
    for (WorldObject* object : scene->objects) object->draw();
    glPolygonMode(GL_BACK, GL_FILL);
    glPopMatrix();
    glFinish();
}

// The second field of statm counts resident pages: 25600 pages of 4096 bytes give 100 MB. An
// unreadable file gives 0.
double residentMegabytes() {
    long pages = 0, resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}
