// How the world is drawn: the sky's and the ground's images, switched from the general menu, and
// the ground's lighting, switched with y.
#include "world_scenario.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;

namespace {

// How much of a region is detail, like the stones of the ground image: the share of pixels unlike
// the one 6 to their right. Flat colours and soft gradients have next to none.
float detail(const Image& screen, Rect region) {
    Rect r = screen.clip(region);
    int sharp = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x + 6 < r.x + r.width; ++x)
            if (!isNear(screen.at(x, y), screen.at(x + 6, y), 12)) ++sharp;
    return static_cast<float>(sharp) / std::max(1, r.width * r.height);
}

// Below the documents and right of the overlay text: only ground.
Rect groundOnly(const Image& screen) { return {300, 680, screen.width - 324, screen.height - 688}; }

}  // namespace

using Appearance = WorldScenario;

TEST_F(Appearance, ToggleSkyTexturingAndToggleGroundTexturingFromTheMenuChangeWhatIsDrawn) {
    ASSERT_TRUE(startWorld());
    Rect sky{100, 40, 700, 150};
    Rect ground = groundOnly(shown);
    EXPECT_TRUE(isFlat(shown, sky, 2)) << "the sky starts without its images";
    EXPECT_GT(detail(shown, ground), 0.05f) << "the ground starts with its image";

    ASSERT_TRUE(openGeneralMenu(420, 381));
    ASSERT_TRUE(chooseMenuItem("Toggle Sky Texturing")) << "the menu did not close";
    parkPointer();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return !isFlat(screen, sky, 12); }))
        << "the sky shows no images";

    ASSERT_TRUE(openGeneralMenu(420, 381));
    ASSERT_TRUE(chooseMenuItem("Toggle Ground Texturing")) << "the menu did not close";
    parkPointer();
    // Without its image the translucent ground only lets the sky's soft colours through.
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return detail(screen, ground) < 0.005f; }))
        << "the ground still shows its image: " << detail(shown, ground) << " of it is sharp detail";
    EXPECT_FALSE(isFlat(shown, sky, 12)) << "the sky lost its images";
}

TEST_F(Appearance, YSwitchesTheGroundsLightingOnAndOff) {
    ASSERT_TRUE(startWorld());
    Image flat = shown;
    Rect ground = groundOnly(flat);
    auto mostOfTheGroundChanged = [&](const Image& screen) {
        return countDifferences(flat, screen, ground, 2) * 2 > ground.width * ground.height;
    };

    // The lights shade the ground a little unlike its own colour, all over.
    input.tapKey(XK_y);
    EXPECT_TRUE(waitUntilShown(mostOfTheGroundChanged))
        << "the ground does not look lit: " << countDifferences(flat, shown, ground, 2) << " pixels changed";
    input.tapKey(XK_y);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return countDifferences(flat, screen, ground, 1) == 0; }))
        << "the ground does not look as before: " << countDifferences(flat, shown, ground, 1) << " pixels differ";
}
