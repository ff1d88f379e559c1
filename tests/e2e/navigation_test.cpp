// Moving the camera: bookmarks and their flights, the arrow keys, looking around with the right
// button, and steering toward the pointer with m.
#include "world_scenario.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace e2e;

namespace {

// The 3D view without the overlay's corners (message lines, count and rate, the parked pointer).
Rect view(const Image& screen) { return {300, 100, screen.width - 400, screen.height - 190}; }

bool sameView(const Image& a, const Image& b) {
    Rect r = view(a);
    return countDifferences(a, b, r, 24) * 200 < r.width * r.height;
}

bool quiteAnotherView(const Image& a, const Image& b) {
    Rect r = view(a);
    return countDifferences(a, b, r, 24) * 10 > r.width * r.height;
}

}  // namespace

using Bookmarks = WorldScenario;
using Navigation = WorldScenario;

TEST_F(Bookmarks, AltDigitStoresThePoseAndTheDigitAloneFliesBackToIt) {
    ASSERT_TRUE(startWorld());
    input.tapKey(XK_3, {XK_Alt_L});
    ASSERT_TRUE(waitUntilShown([](const Image& screen) { return showsMessageLine(screen, 5, "Bookmarked Location: 3"); }))
        << "no bookmark message in line 5";
    Image stored = shown;

    input.pressKey(XK_Right);
    bool moved = waitUntilShown([&](const Image& screen) { return quiteAnotherView(stored, screen); });
    input.releaseKey(XK_Right);
    ASSERT_TRUE(moved) << "the right arrow did not move the camera";

    input.tapKey(XK_3);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return showsMessageLine(screen, 5, "Recalled Location: 3") && sameView(stored, screen);
    })) << "the view did not return to the bookmarked one: "
        << countDifferences(stored, shown, view(shown), 24) << " pixels differ";
}

TEST_F(Navigation, TheRightButtonLooksAroundAndReturnsThePointerAndTheArrowsMove) {
    ASSERT_TRUE(startWorld());
    const int kCentreX = screenWidth() / 2, kCentreY = screenHeight() / 2;
    ScreenPoint page = startDocumentAt(1);
    input.click(page.x, page.y);
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsSelected(screen, startDocumentBox(1)); }));

    // Held, the right button keeps the pointer in the middle; 100 pixels to the right and 50 down
    // turn the view 20 degrees to the right and 10 down.
    const int kPressX = 100, kPressY = 100;
    input.moveTo(kPressX, kPressY);
    input.press(RightButton);
    EXPECT_TRUE(waitFor([&] { return pointerAt(kCentreX, kCentreY); }))
        << "the pointer did not jump to the middle";
    input.moveTo(kCentreX + 100, kCentreY + 50);
    CameraPose turned;
    turned.yaw += 20;
    turned.pitch -= 10;
    ScreenPoint expected = project(turned, startDocument(1), screenWidth(), screenHeight());
    bool looked = waitUntilShown([&](const Image& screen) {
        Blob red = redBlob(screen, wholeScreen());
        return red.count > 500 && std::abs(red.x - expected.x) < 12 && std::abs(red.y - expected.y) < 12;
    });
    EXPECT_TRUE(looked) << "red " << redBlob(shown, wholeScreen()).describe() << ", expected around ("
                        << expected.x << "," << expected.y << ")";
    EXPECT_TRUE(waitFor([&] { return pointerAt(kCentreX, kCentreY); }))
        << "the pointer was not brought back to the middle";
    input.release(RightButton);
    EXPECT_TRUE(waitFor([&] { return pointerAt(kPressX, kPressY); }))
        << "the pointer did not return to where the button went down";
    // That was a look, not a click: no menu opens, so a left click at once where "Exit" would be
    // only empties the selection, and the program runs on.
    const MenuItemSpot exitItem = generalMenuAt(kPressX, kPressY, screenWidth(), screenHeight()).front();
    input.click(exitItem.x, exitItem.y);
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return redBlob(screen, wholeScreen()).count < 50; }))
        << "the click after the look did not empty the selection: " << seen();
    input.tapKey(XK_4, {XK_Alt_L});
    EXPECT_TRUE(waitUntilShown([](const Image& screen) { return showsMessageLine(screen, 5, "Bookmarked Location: 4"); }))
        << "the program no longer answers";
    EXPECT_TRUE(program.running()) << "the click after a look ended the program";
    EXPECT_FALSE(menuShown(generalMenuAt(kPressX, kPressY, screenWidth(), screenHeight()), shown))
        << "a look opened the general menu";
    ASSERT_TRUE(looked);

    // Then select the ship: far away, it stays in sight through every move however late a look sees it.
    ScreenPoint ship = project(turned, kShipMiddle, screenWidth(), screenHeight());
    input.click(ship.x, ship.y);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return redBlob(screen, wholeScreen()).count > 300; }))
        << "the ship is not selected: " << seen();

    // Each arrow held until the ship shows the move: to the right, back to the left, farther, nearer.
    struct Move {
        KeySym key;
        const char* effect;
        std::function<bool(const Blob& from, const Blob& now)> shows;
    };
    const std::vector<Move> moves = {
        {XK_Left, "to the right", [](const Blob& from, const Blob& now) { return now.count > 0 && now.x > from.x + 40; }},
        {XK_Right, "to the left", [](const Blob& from, const Blob& now) { return now.count > 0 && now.x < from.x - 40; }},
        {XK_Down, "farther", [](const Blob& from, const Blob& now) { return now.count > 0 && 2 * now.count < from.count; }},
        {XK_Up, "nearer", [](const Blob& from, const Blob& now) { return now.count > 2 * from.count; }},
    };
    for (const Move& move : moves) {
        Blob from = redBlob(shown, wholeScreen());
        input.pressKey(move.key);
        bool moved = waitUntilShown([&](const Image& screen) { return move.shows(from, redBlob(screen, wholeScreen())); });
        input.releaseKey(move.key);
        EXPECT_TRUE(moved) << XKeysymToString(move.key) << " did not move the ship " << move.effect << ": from "
                           << from.describe() << " to " << redBlob(shown, wholeScreen()).describe();
        // The next move starts from what the view shows once this one has come to rest.
        Image settled;
        waitUntilShown([&](const Image& screen) {
            bool same = !settled.pixels.empty() && countDifferences(settled, screen, view(screen), 0) == 0;
            settled = screen;
            return same;
        });
    }
}

TEST_F(Navigation, MSteersTheViewTowardThePointerUntilPressedAgain) {
    ASSERT_TRUE(startWorld());
    ScreenPoint page = startDocumentAt(2);
    input.click(page.x, page.y);
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsSelected(screen, startDocumentBox(2)); }));

    // Until the pointer moves, steering aims at the last position it knows: move it at once.
    XInput quick = input;
    quick.gap = std::chrono::milliseconds(0);
    quick.tapKey(XK_m);
    quick.moveTo(screenWidth() / 2 + 48, screenHeight() / 2);

    // Resting a little right of the middle, the pointer keeps the view turning to the right.
    float lastX = redBlob(capture(), wholeScreen()).x;
    for (int step = 0; step < 2; ++step) {
        bool turning = waitUntilShown([&](const Image& screen) {
            Blob red = redBlob(screen, wholeScreen());
            return red.count > 500 && red.x < lastX - 30;
        });
        ASSERT_TRUE(turning) << "step " << step << ": the page stays near x " << lastX << ": "
                             << redBlob(shown, wholeScreen()).describe();
        lastX = redBlob(shown, wholeScreen()).x;
    }

    // Off again, the view holds still while other input goes on.
    input.tapKey(XK_m);
    input.tapKey(XK_1, {XK_Alt_L});
    ASSERT_TRUE(waitUntilShown([](const Image& screen) { return showsMessageLine(screen, 5, "Bookmarked Location: 1"); }));
    Blob stopped = redBlob(shown, wholeScreen());
    input.tapKey(XK_2, {XK_Alt_L});
    ASSERT_TRUE(waitUntilShown([](const Image& screen) { return showsMessageLine(screen, 5, "Bookmarked Location: 2"); }));
    Blob later = redBlob(shown, wholeScreen());
    EXPECT_GT(stopped.count, 500) << "the page left the view";
    EXPECT_NEAR(later.x, stopped.x, 1) << "still turning: " << stopped.describe() << " then " << later.describe();
}
