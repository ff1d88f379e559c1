// What a desktop does to the window: out of full screen, resized, minimised, squeezed to one row,
// restored and back to full screen, with the world drawn sanely throughout and the same picture at
// the end; and menus opened at every edge and corner stay on the screen and do what they say.
#include "scenario.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "expected_menus.h"
#include "menu_probe.h"
#include "screen_watch.h"
#include "start_view.h"
#include "window_ops.h"

using namespace e2e;
using namespace reliability;

namespace {

const long kNormal = 1, kIconic = 3;  // ICCCM WM_STATE
const Rgb kSky{237, 237, 237};  // the untextured sky box: 0.93 grey, unlit

bool isSky(Rgb c) { return isNear(c, kSky, 6); }

Rect windowRect(const WindowInfo& w) { return {w.x, w.y, w.width, w.height}; }

// Black text inside `box`, not a dark block.
bool showsText(const Image& screen, Rect box) {
    int dark = countPixels(screen, box, [](Rgb c) { return isDark(c); });
    return dark > 10 && dark < box.width * box.height / 2;
}

// The start pose looks level, so the horizon of the ground halves the view: sky above, ground
// below. The texts stand at the window's lower left. A broken projection draws neither.
::testing::AssertionResult drawsTheStartView(const Image& screen, const WindowInfo& w) {
    Rect inside = screen.clip(windowRect(w));
    if (inside.width != w.width || inside.height != w.height)
        return ::testing::AssertionFailure() << "window " << w.describe() << " is not wholly on the screen";
    for (int column : {w.width / 8, w.width / 4, w.width / 2}) {
        int x = w.x + column;
        int horizon = -1;
        for (int row = 0; row < w.height && horizon < 0; ++row)
            if (!isSky(screen.at(x, w.y + row))) horizon = row;
        if (std::abs(horizon - w.height / 2) > 3)
            return ::testing::AssertionFailure()
                   << "column " << column << " of " << w.describe() << ": the sky ends at row " << horizon
                   << ", not at the middle (" << w.height / 2 << ")";
        Rect ground{x - 20, w.y + w.height / 2 + 10, 40, w.height / 2 - 90};
        int groundLike = countPixels(screen, ground, [](Rgb c) { return !isSky(c) && !isDark(c, 40); });
        if (groundLike < ground.width * ground.height * 9 / 10)
            return ::testing::AssertionFailure()
                   << "column " << column << ": below the horizon only " << groundLike << " of "
                   << ground.width * ground.height << " pixels look like ground";
    }
    // The ship, where the view's aspect puts it: its dark outlines.
    ViewPoint ship = projectFromStartPose(100, 3, -100, w.width, w.height);
    Rect hull{w.x + ship.x - 20, w.y + ship.y - 20, 40, 40};
    if (countPixels(screen, hull, [](Rgb c) { return isDark(c, 80); }) < 20)
        return ::testing::AssertionFailure() << "no ship at " << hull.describe() << " in " << w.describe();
    Rect fps = rectFromBottomLeft(18, 42, 44, 30, w.height);
    Rect count = rectFromBottomLeft(16, 12, 150, 30, w.height);
    for (Rect text : {fps, count}) {
        Rect onScreen{w.x + text.x, w.y + text.y, text.width, text.height};
        if (!showsText(screen, onScreen))
            return ::testing::AssertionFailure() << "no text at " << onScreen.describe() << " in " << w.describe();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

struct WindowFaults : OrrelanWorldTest {
    WindowInfo window() { return findWindow(x.display, kWindowTitle); }

    WindowInfo waitForWindow(const std::function<bool(const WindowInfo&)>& condition) {
        WindowInfo last;
        waitFor(
            [&] {
                last = window();
                return condition(last);
            },
            kLongWait);
        return last;
    }

    // Once the window manager has stopped moving the window (it animates some changes) and the
    // program has drawn it the same way twice: the capture and where the window is.
    struct Settled {
        Image screen;
        WindowInfo window;
    };
    Settled settle() {
        Settled last{grabScreen(x.display), window()};
        waitFor(
            [&] {
                Settled now{grabScreen(x.display), window()};
                Rect region = windowRect(now.window);
                region.height -= 80;  // not the frame rate
                bool still = now.window.x == last.window.x && now.window.y == last.window.y &&
                             now.window.width == last.window.width && now.window.height == last.window.height &&
                             identicalIn(last.screen, now.screen, region);
                bool done = still && drawsTheStartView(now.screen, now.window);
                last = std::move(now);
                return done;
            },
            kLongWait);
        return last;
    }

    ::testing::AssertionResult settlesOnTheStartView() {
        Settled s = settle();
        return drawsTheStartView(s.screen, s.window);
    }
};

TEST_F(WindowFaults, ResizedMinimisedSqueezedAndRestoredItDrawsTheSameWorld) {
    ASSERT_TRUE(launchFullScreen());
    Image loaded;
    ASSERT_TRUE(waitForScene(&loaded));
    input.moveTo(900, 100);  // the pointer's disc, somewhere it stays
    Image reference;
    ASSERT_TRUE(waitForRegionChange(loaded, {850, 50, 100, 100}, kLongWait, &reference));
    Settled start = settle();
    reference = start.screen;
    WindowInfo full = start.window;
    ASSERT_TRUE(drawsTheStartView(reference, full));

    setFullScreen(x.display, full.id, false);
    WindowInfo w = waitForWindow([&](const WindowInfo& i) { return i.viewable && !i.coversScreen(screenWidth(), screenHeight()); });
    ASSERT_FALSE(w.coversScreen(screenWidth(), screenHeight())) << "still full screen: " << w.describe();

    struct Size {
        int width, height;
    };
    for (Size size : {Size{800, 600}, Size{1000, 300}, Size{600, 500}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        moveResizeWindow(x.display, full.id, 40, 30, size.width, size.height);
        w = waitForWindow([&](const WindowInfo& i) { return i.width == size.width && i.height == size.height; });
        ASSERT_EQ(w.width, size.width) << w.describe();
        ASSERT_EQ(w.height, size.height) << w.describe();
        EXPECT_TRUE(settlesOnTheStartView());
    }

    // The window manager's own state, not just the mapping: it animates the change in between.
    minimise(x.display, full.id);
    w = waitForWindow([&](const WindowInfo& i) { return !i.viewable && wmState(x.display, i.id) == kIconic; });
    EXPECT_FALSE(w.viewable) << "not minimised: " << w.describe();
    restore(x.display, full.id);
    w = waitForWindow([&](const WindowInfo& i) { return i.viewable && wmState(x.display, i.id) == kNormal; });
    ASSERT_TRUE(w.viewable) << "not restored: " << w.describe();
    EXPECT_TRUE(settlesOnTheStartView()) << "after minimising";

    // X has no windows of height 0; one row is as near as it gets.
    resizeWindow(x.display, full.id, 600, 1);
    w = waitForWindow([](const WindowInfo& i) { return i.height == 1; });
    EXPECT_EQ(w.height, 1) << w.describe();
    EXPECT_TRUE(waitFor([&] { return program.running(); }));
    resizeWindow(x.display, full.id, 600, 500);
    w = waitForWindow([](const WindowInfo& i) { return i.height == 500; });
    EXPECT_TRUE(settlesOnTheStartView()) << "after one row";

    setFullScreen(x.display, full.id, true);
    w = waitForWindow([&](const WindowInfo& i) { return i.coversScreen(screenWidth(), screenHeight()); });
    ASSERT_TRUE(w.coversScreen(screenWidth(), screenHeight())) << w.describe();
    input.moveTo(901, 100);
    input.moveTo(900, 100);
    // Everything but the frame rate as before: no input moved the camera in between.
    Rect scene{0, 0, screenWidth(), fpsNumber().y};
    Rect countLine = objectCountLine();
    Image again;
    bool same = watchScreen(
        *this, [&](const Image& now) { return identicalIn(reference, now, scene) && identicalIn(reference, now, countLine); },
        kLongWait, &again);
    EXPECT_TRUE(same) << countDifferences(reference, again, scene, 2) << " pixels of the scene differ from before";

    if (!hasInputFocus(x.display, w.id)) XSetInputFocus(x.display, w.id, RevertToParent, CurrentTime);
    input.tapKey(XK_Escape);
    ExitReport report = waitForExit(kLongWait);
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
}

struct EdgeMenus : OrrelanWorldTest {
    // A capture that two in a row agree with, below the message lines and above the frame rate.
    Image steadyCapture() {
        Image previous = grabScreen(x.display), now;
        Rect region{0, 0, screenWidth(), fpsNumber().y};
        watchScreen(
            *this,
            [&](const Image& shot) {
                bool same = identicalIn(previous, shot, region);
                previous = shot;
                return same;
            },
            kLongWait, &now);
        return now;
    }
};

TEST_F(EdgeMenus, NearEveryEdgeAndCornerTheMenuStaysOnScreenAndEachItemWorks) {
    ASSERT_TRUE(launchFullScreen());
    ASSERT_TRUE(waitForScene());
    const int w = screenWidth(), h = screenHeight(), m = 6;
    const std::vector<std::pair<int, int>> places = {{m, m}, {w / 2, m}, {w - 1 - m, m}, {w - 1 - m, h / 2},
                                  {w - 1 - m, h - 1 - m}, {w / 2, h - 1 - m}, {m, h - 1 - m}, {m, h / 2}};
    Rect sky{0, 0, w, h / 2 - 100};
    Rect ground{200, h / 2 + 80, w - 200, h / 2 - 160};  // clear of the texts at the lower left

    for (const auto& place : places) {
        expected::MenuLayout menu = expected::generalMenuAt(place.first, place.second, w, h);
        input.moveTo(place.first, place.second);
        Image before = steadyCapture();
        for (size_t item = 0; item < menu.ring.size(); ++item) {
            SCOPED_TRACE("menu opened at (" + std::to_string(place.first) + "," + std::to_string(place.second) +
                         "), item \"" + menu.ring[item].label + "\"");

            input.click(place.first, place.second, RightButton);
            Image shown;
            ASSERT_TRUE(watchScreen(*this, [&](const Image& now) { return showsMenu(now, menu); }, kLongWait, &shown))
                << "no menu drawn as " << menu.describe() << "\n" << describeProbe(shown, menu);
            EXPECT_TRUE(expected::liesOnScreen(menu.centre, w, h)) << menu.describe();
            for (const expected::ScreenDisc& disc : menu.ring)
                EXPECT_TRUE(expected::liesOnScreen(disc, w, h)) << menu.describe();

            input.click(menu.ring[item].x, menu.ring[item].y, LeftButton);
            Image closed;
            ASSERT_TRUE(watchScreen(*this, [&](const Image& now) { return showsNoPartOf(now, menu); }, kLongWait, &closed))
                << "the menu stayed open after a click on \"" << menu.ring[item].label << "\"\n"
                << describeProbe(closed, menu);

            input.moveTo(place.first, place.second);
            Image after = steadyCapture();
            if (item == 0) {
                // The ground is translucent over the sky box, so it changes too.
                EXPECT_GT(countDifferences(before, after, sky, 24), sky.width * sky.height / 2) << "the sky did not change";
            } else if (item == 1) {
                EXPECT_GT(countDifferences(before, after, ground, 24), ground.width * ground.height / 3)
                    << "the ground did not change";
                EXPECT_LT(countDifferences(before, after, sky, 24), sky.width * sky.height / 20);
            } else {
                EXPECT_GT(countTextDifferences(before, after, objectCountLine()), 0)
                    << "the object count did not change";
            }
            before = after;
        }
    }
    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit(kLongWait).exitedWith(0));
}
