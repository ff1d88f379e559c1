// The application's own objects and frames, with the world it shows once the
// loading frame has run in the run folder, and clicks filed as the input
// handler files them.
#pragma once

#include "app/world_app.h"
#include "gl_test.h"
#include "scene/scene.h"
#include "scene/world_object.h"

struct StartUpWorldTest : GlTest {
    WorldApp app;
    Scene* scene = nullptr;

    void SetUp() override;
    // A 1-pixel pick at the document's centre, or on the sky above the
    // middle of the screen when there is none.
    void requestClick(const WorldObject* document);
    // The pick as a frame serves it, with the frame's view current, followed
    // by the objects' drawing; without the sky and the ground, which take no
    // part in a pick and cost seconds per frame on the slower driver.
    void servePickAndDrawObjects();
};

double residentMegabytes();
