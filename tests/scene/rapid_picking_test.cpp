// Rapid clicks on the start-up world. Registered for each of Mesa's software
// drivers (see CMakeLists.txt): softpipe failed inside its shader compiler
// within a few picks that drew in immediate mode.
#include <gtest/gtest.h>

#include <unistd.h>

#include "start_up_world.h"

namespace {

// Clicks 30 ms apart, each served at once: the driver draws every pick, a
// click on a document finds one (the nearest there, which may stand in
// front of it) and a click on the sky finds nothing.
TEST_F(StartUpWorldTest, RapidClicksAreServedAndFindWhatIsUnderThem) {
    ASSERT_EQ(scene->objects.size(), 101u);
    for (int index = 0; index < 200; ++index) {
        WorldObject* document = index % 2 ? scene->objects[1 + index % 100] : nullptr;
        requestClick(document);
        servePickAndDrawObjects();
        ASSERT_FALSE(scene->pickRequested);
        if (document) {
            EXPECT_EQ(scene->pickResults.size(), 1u) << "click " << index;
        } else {
            EXPECT_TRUE(scene->pickResults.empty()) << "click " << index << " on the sky";
        }
        scene->pickResults.clear();
        usleep(30 * 1000);
    }
}

}  // namespace
