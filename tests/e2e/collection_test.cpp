// Collections: n and "Create new Collection" make a parent document, whose right click opens the
// collection menu; its children are added, laid out in a spiral or a grid and linked to it.
#include "world_scenario.h"

#include <gtest/gtest.h>

#include <cmath>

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
    EXPECT_NEAR(page.x, expected.x, 8) << page.describe();
    EXPECT_NEAR(page.y, expected.y, 8) << page.describe();
    EXPECT_GT(page.count, side * side / 2) << page.describe();

    ASSERT_TRUE(openCollectionMenu(expected.x, expected.y)) << "its right click opened no collection menu";
    // A left click on no item closes the menu and runs nothing.
    input.click(950, 700);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return !menuShown(menu, screen); }))
        << "the collection menu stayed open";
    EXPECT_EQ(readObjectCount(shown), 102);

    ASSERT_TRUE(openGeneralMenu(420, 381));
    ASSERT_TRUE(chooseMenuItem("Create new Collection"));
    EXPECT_TRUE(waitForObjectCount(103)) << "\"Create new Collection\" added no object: " << seen();
    // Both parents stand at the same place; either one's right click opens the collection menu.
    EXPECT_TRUE(openCollectionMenu(expected.x, expected.y)) << "no collection menu at the new parent";
}

TEST_F(Collections, AddTwentyChildrenThenSortInSpiralAndInGridLaysThemOutWithTheirLinks) {
    ASSERT_TRUE(startWorld());
    input.tapKey(XK_n);
    ASSERT_TRUE(waitForObjectCount(102)) << seen();
    ScreenPoint parent = project(CameraPose{}, kNewParentFromStartPose, screenWidth(), screenHeight());
    Rect collectionArea{0, 0, 480, 650};
    auto linkPixels = [&](const Image& screen) { return countPixels(screen, collectionArea, isLinkBlue); };

    ASSERT_TRUE(openCollectionMenu(parent.x, parent.y));
    ASSERT_TRUE(chooseMenuItem("Add 20 Children"));
    EXPECT_TRUE(waitForObjectCount(122)) << "\"Add 20 Children\" did not add 20 objects: " << seen();
    EXPECT_LT(linkPixels(shown), 20) << "links drawn while the children still stand on their parent";

    // Selected, the children show red where the layout puts them.
    std::vector<WorldPoint> spiral = spiralLayout(kNewParentFromStartPose, 20);
    std::vector<WorldPoint> grid = gridLayout(kNewParentFromStartPose, 20);
    auto selectTheCollection = [&] {
        input.drag(2, 2, collectionArea.width, collectionArea.height);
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
