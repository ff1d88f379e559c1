// The ground's tiles meet without a seam: no line where two translucent
// tiles overlap, no crack where neither covers. Runs on the default display
// and on a 1920x1080 one (see CMakeLists.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "scene_test_support.h"

namespace {

struct GroundTest : SceneTest {
    GLuint image = 0;
    GroundTest() {
        image = solidTexture({200, 120, 60});
        scene.groundTexture = image;
    }
    ~GroundTest() override { glDeleteTextures(1, &image); }
};

struct Look {
    const char* what;
    float x, y, z, yaw, pitch;
};

// An evenly coloured ground over the flat sky is one colour wherever it is:
// any column darker or lighter than the rest is a seam between tiles. The
// rows near the horizon, where the sky shows through, are left out.
TEST_F(GroundTest, TilesMeetWithoutSeams) {
    const Look looks[] = {
        {"start", 0, 20, 40, -70, 0},          {"down on the origin", 0.3f, 25, 0.2f, 0, -89},
        {"down on x = 0", 0.1f, 60, 300, 90, -89}, {"down on z = 0", -250, 8, 0.4f, 30, -89},
        {"along x = 0", 0, 5, -30, 90, -20},   {"down at a far seam", 12000.2f, 40, 11990, 10, -80},
        {"tilted", -3, 12, 7, 215, -45},
    };
    for (const Look& look : looks) {
        placeCamera(camera, look.x, look.y, look.z, look.yaw, look.pitch);
        // Where the origin settles after following the camera there.
        scene.groundOffsetX = std::trunc(look.x / scene.groundStep) * scene.groundStep;
        scene.groundOffsetZ = std::trunc(look.z / scene.groundStep) * scene.groundStep;
        renderFrame();
        // Rows at least 3 degrees below the horizon.
        double horizonAboveCentre = (-look.pitch - 3) / 45.0 * windowHeight();
        int lastRow = static_cast<int>(windowHeight() / 2 + horizonAboveCentre);
        if (lastRow > windowHeight()) lastRow = windowHeight();
        ASSERT_GT(lastRow, 50) << look.what;
        const int width = windowWidth();
        Region ground = readRegion(0, 0, width, lastRow);
        Pixel reference = ground.at(width / 2, 0);
        int seams = 0;
        for (int y = 0; y < lastRow; ++y)
            for (int x = 0; x < width; ++x) {
                Pixel p = ground.at(x, y);
                if (std::abs(p.r - reference.r) > 1 || std::abs(p.g - reference.g) > 1 ||
                    std::abs(p.b - reference.b) > 1) {
                    if (seams++ < 3)
                        ADD_FAILURE() << look.what << ": (" << p.r << ", " << p.g << ", " << p.b << ") at " << x
                                      << ", " << y << " beside (" << reference.r << ", " << reference.g << ", "
                                      << reference.b << ")";
                }
            }
        EXPECT_EQ(seams, 0) << look.what;
    }
}

}  // namespace
