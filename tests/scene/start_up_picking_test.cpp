// Clicks on the start-up world, as a person makes them: the memory that
// many of them leave behind.
#include <gtest/gtest.h>

#include <cstdio>

#include "start_up_world.h"

namespace {

// Every click is served by a frame and followed by three more, as clicks a
// few tens of milliseconds apart are in the running program; every other one
// is on a document.
TEST_F(StartUpWorldTest, ClicksLeaveNoMemoryBehind) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed blocks back in its quarantine, so resident
    // memory grows with any allocation; the plain build measures it.
    GTEST_SKIP() << "resident memory is not the program's own under the address sanitizer";
#endif
    ASSERT_EQ(scene->objects.size(), 101u);
    auto click = [&](int index) {
        requestClick(index % 2 ? scene->objects[1 + index % 100] : nullptr);
        for (int frame = 0; frame < 4; ++frame) app.renderFrame();
        scene->pickResults.clear();
    };
    for (int index = 0; index < 50; ++index) click(index);
    double before = residentMegabytes();
    for (int index = 0; index < 500; ++index) click(index);
    double after = residentMegabytes();
    std::printf("resident memory over 500 clicks: %.1f MB -> %.1f MB\n", before, after);
    EXPECT_LT(after - before, 6.0) << "MB kept by 500 picks";
}

}  // namespace
