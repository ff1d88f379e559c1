// Collections: n and "Create new Collection" make a parent document, whose right click opens the
// collection menu; its children are added, laid out in a spiral or a grid and linked to it.
#include "world_scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace e2e;

namespace {

// The part of the view a new document can change: not the overlay text at the bottom left.
Rect viewAboveTheText(const Image& screen) { return {0, 0, screen.width, screen.height - 80}; }

struct LayoutMatch {
    int places = 0;    // predicted places on the screen
    int selected = 0;  // of those, places showing a red page
    bool mostly() const { return places > 0 && selected * 5 >= places * 4; }
    bool few() const { return selected * 2 < places; }
    std::string describe() const { return std::to_string(selected) + " of " + std::to_string(places); }
};

// How many of the predicted children's places show a selected page.
LayoutMatch match(const Image& screen, const std::vector<WorldPoint>& places) {
    LayoutMatch result;
    for (WorldPoint place : places) {
        ScreenPoint p = project(CameraPose{}, place, screen.width, screen.height);
        if (!p.inFront || p.x < 10 || p.y < 10 || p.x >= screen.width - 10 || p.y >= screen.height - 10) continue;
        ++result.places;
        if (showsSelected(screen, {p.x - 8, p.y - 8, 17, 17})) ++result.selected;
    }
    return result;
}

}  // namespace

using Collections = WorldScenario;

TEST_F(Collections, NAndCreateNewCollectionEachAddAParentWhoseRightClickOpensTheCollectionMenu) {
    ASSERT_TRUE(startWorld());
    Image before = shown;
    input.tapKey(XK_n);
    ASSERT_TRUE(waitForObjectCount(102)) << "n added no object: " << seen();

    // The new page: where the view changed, and as large as a page.
    ScreenPoint expected = project(CameraPose{}, kNewParentFromStartPose, screenWidth(), screenHeight());
    // A parent is a tenth larger than other documents.
    float side = 1.1f * kDocumentSize * pixelsPerUnit(CameraPose{}, kNewParentFromStartPose, screenHeight());
    Blob page = changes(before, shown, viewAboveTheText(shown));
    // Its lower half lies over the ground, whose colours come closer to the page's than the sky's.
    EXPECT_NEAR(page.x, expected.x, 8) << page.describe();
    EXPECT_NEAR(page.y, expected.y, side / 4) << page.describe();
    EXPECT_GT(page.count, side * side / 2) << page.describe();

    Image afterN = shown;

    ASSERT_TRUE(openCollectionMenu(expected.x, expected.y)) << "its right click opened no collection menu";
    // A left click on no item closes the menu and runs nothing.
    input.click(950, 700);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return !menuShown(menu, screen); }))
        << "the collection menu stayed open";
    EXPECT_EQ(readObjectCount(shown), 102);

    ASSERT_TRUE(openGeneralMenu(420, 381));
    ASSERT_TRUE(chooseMenuItem("Create new Collection"));
    EXPECT_TRUE(waitForObjectCount(103)) << "\"Create new Collection\" added no object: " << seen();
    // The command's click also picked under it: empty the selection in the sky, then the view must
    // look as it did after n, the second parent exactly over the first.
    input.click(kParkX, kParkY);
    Blob moved;
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        moved = changes(afterN, screen, viewAboveTheText(screen));
        return readObjectCount(screen) == 103 && moved.count < 20;
    })) << "the menu's parent is not where n put one: changed " << moved.describe();
    EXPECT_TRUE(openCollectionMenu(expected.x, expected.y)) << "no collection menu at the new parent";
}

// Looking down, the centre's ray meets the plane a parent is made in (height 3): it stands 20 above
// that point. Looking up it stands 40 straight ahead, in the middle of the view.
TEST_F(Collections, NFromADownwardViewStandsOverTheCentresPointAndFromAnUpwardOneStraightAhead) {
    ASSERT_TRUE(startWorld());
    const int kCentreX = screenWidth() / 2, kCentreY = screenHeight() / 2;
    struct ViewCase {
        const char* what;
        int lookDown;  // pixels of mouse look: a fifth of a degree each
        float pitch;   // the view then
    };
    const ViewCase cases[] = {{"10 degrees down", 50, -10}, {"20 degrees up", -150, 20}};
    CameraPose pose;
    int count = 101;
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        input.moveTo(kParkX, kParkY);
        input.press(RightButton);
        ASSERT_TRUE(waitFor([&] { return pointerAt(kCentreX, kCentreY); }));
        Image level = capture();
        input.moveTo(kCentreX, kCentreY + c.lookDown);
        // The pointer back at the centre is not enough: a return the program asked for before the
        // move can come after it, and releasing the button then drops the look before a tick
        // applied it. The view turned (seen away from the pointer's disc) shows that one did.
        const int discTop = std::min(kCentreY, kCentreY + c.lookDown) - 140;
        const Rect disc{kCentreX - 140, discTop, 280, 280 + std::abs(c.lookDown)};
        ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
            return pointerAt(kCentreX, kCentreY) && changes(level, screen, viewAboveTheText(screen), disc).count > 500;
        })) << "the look did not turn the view";
        input.release(RightButton);
        pose.pitch = c.pitch;
        // Two captures in a row alike: the look has been drawn.
        Image before;
        ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
            bool same = !before.pixels.empty() && countDifferences(before, screen, viewAboveTheText(screen), 0) == 0;
            before = screen;
            return same;
        }));

        const float kRadians = 3.1415926f / 180;
        float yaw = pose.yaw * kRadians, pitch = pose.pitch * kRadians;
        WorldPoint ahead{std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)};
        WorldPoint parent;
        if (c.pitch < 0) {
            float along = (3 - pose.y) / ahead.y;
            parent = {pose.x + ahead.x * along, 23, pose.z + ahead.z * along};
        } else {
            parent = {pose.x + 40 * ahead.x, pose.y + 40 * ahead.y, pose.z + 40 * ahead.z};
        }
        ScreenPoint expected = project(pose, parent, screenWidth(), screenHeight());
        ASSERT_TRUE(expected.onScreen(screenWidth(), screenHeight()));
        float side = 1.1f * kDocumentSize * pixelsPerUnit(pose, parent, screenHeight());

        input.tapKey(XK_n);
        ASSERT_TRUE(waitForObjectCount(++count)) << "n added no object: " << seen();
        int reach = static_cast<int>(2 * side);
        Blob page = changes(before, shown, {expected.x - reach, expected.y - reach, 2 * reach, 2 * reach});
        EXPECT_NEAR(page.x, expected.x, 6) << page.describe();
        EXPECT_NEAR(page.y, expected.y, 6) << page.describe();
        EXPECT_GT(page.count, side * side / 2) << page.describe() << ", a page " << side << " pixels wide";
        EXPECT_FALSE(menuShown(generalMenuAt(kParkX, kParkY, screenWidth(), screenHeight()), shown))
            << "the look opened a menu";
    }
}

TEST_F(Collections, AddTwentyChildrenThenSortInSpiralAndInGridLaysThemOutWithTheirLinks) {
    ASSERT_TRUE(startWorld());
    input.tapKey(XK_n);
    ASSERT_TRUE(waitForObjectCount(102)) << seen();
    ScreenPoint parent = project(CameraPose{}, kNewParentFromStartPose, screenWidth(), screenHeight());
    Rect collectionArea{parent.x - 400, parent.y - 360, 800, 700};
    auto linkPixels = [&](const Image& screen) { return countPixels(screen, collectionArea, isLinkBlue); };

    ASSERT_TRUE(openCollectionMenu(parent.x, parent.y));
    ASSERT_TRUE(chooseMenuItem("Add 20 Children"));
    EXPECT_TRUE(waitForObjectCount(122)) << "\"Add 20 Children\" did not add 20 objects: " << seen();
    EXPECT_LT(linkPixels(shown), 20) << "links drawn while the children still stand on their parent";

    // Selected, the children show red where the layout puts them.
    std::vector<WorldPoint> spiral = spiralLayout(kNewParentFromStartPose, 20);
    std::vector<WorldPoint> grid = gridLayout(kNewParentFromStartPose, 20);
    auto selectTheCollection = [&] {
        input.drag(collectionArea.x, collectionArea.y, collectionArea.x + collectionArea.width,
                   collectionArea.y + collectionArea.height);
        parkPointer();
    };

    ASSERT_TRUE(openCollectionMenu(parent.x, parent.y));
    ASSERT_TRUE(chooseMenuItem("Sort in Spiral"));
    selectTheCollection();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return match(screen, spiral).mostly() && match(screen, grid).few() && linkPixels(screen) > 300;
    })) << "spiral places selected: " << match(shown, spiral).describe() << ", grid places "
        << match(shown, grid).describe() << ", link pixels " << linkPixels(shown);

    ASSERT_TRUE(openCollectionMenu(parent.x, parent.y));
    ASSERT_TRUE(chooseMenuItem("Sort in Grid"));
    selectTheCollection();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return match(screen, grid).mostly() && match(screen, spiral).few() && linkPixels(screen) > 300;
    })) << "grid places selected: " << match(shown, grid).describe() << ", spiral places "
        << match(shown, spiral).describe() << ", link pixels " << linkPixels(shown);
    EXPECT_EQ(readObjectCount(shown), 122);
}
