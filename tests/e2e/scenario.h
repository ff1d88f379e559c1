// The GoogleTest fixture every end-to-end scenario uses: a private display, the program on it, real input,
// screen reads, a screenshot + log on failure. Of the program it knows only its title and overlay lines.
//
// Writing a scenario
// ------------------
//   #include "scenario.h"
//   using namespace e2e;
//
//   TEST_F(OrrelanWorldTest, RightClickOpensAMenu) {
//       ASSERT_TRUE(launchFullScreen());                 // generated world, window at (0,0) full size
//       Image before;
//       ASSERT_TRUE(waitForScene(&before));               // loading screen gone, overlay drawn
//       input.click(400, 300, RightButton);               // screen pixels, top-left origin (as GLUT mouse)
//       Image after;
//       ASSERT_TRUE(waitForRegionChange(before, {400, 300, 150, 100}, kLongWait, &after));
//       EXPECT_GT(countPixels(after, {400, 300, 150, 100}, [](Rgb c) { return isDark(c); }), 20);
//   }
//
// - Input (member `input`): moveTo, click(x, y, button, {modifiers}), drag(x0, y0, x1, y1, button,
//   {XK_Control_L}), tapKey(XK_3, {XK_Alt_L}), pressKey/releaseKey, press/release for buttons.
// - Screen: capture() gives an Image (top row first); at(x, y) or atFromBottom(x, y) for the program's GL
//   coordinates, rectFromBottomLeft(...) for its overlay text boxes, countPixels / meanColour /
//   differsIn / countTextDifferences for regions; fpsLabel(), fpsNumber(), objectCountLine() are the
//   overlay's lines.
// - Waiting: never sleep a fixed time and never assert on durations; poll with waitFor(...),
//   waitForScreen(...), waitForRegionChange(...) (all stop early if the program dies). Use kLongWait
//   or longer: frames are software-rendered, often under sanitizers.
// - Ending: tapKey(XK_Escape) then waitForExit(kLongWait).exitedWith(0). Whatever is still running at
//   the end is killed; the display and temp folder are always removed.
// - On failure the screen is saved to <build>/e2e-failures/<Suite>.<Test>.png and the program's
//   output to .log beside it (a passing run removes the ones an earlier run left).
// - ORRELAN_PROGRAM / ORRELAN_WORLD_DATA in the environment override the built-in paths.
#pragma once

// Before the X headers: they define macros (None, Bool) that clash with GoogleTest's names.
#include <gtest/gtest.h>

#include "polling.h"
#include "program_run.h"
#include "screen.h"
#include "window_finder.h"
#include "x_input.h"
#include "x_session.h"

#include <functional>
#include <string>
#include <vector>

namespace e2e {

inline const char* const kWindowTitle = "Orrelan World";

enum class RunFolder {
    Empty,           // an empty working directory: nothing to load
    GeneratedWorld,  // a copy of <build>/world (images/*.jpg, Models/ship01.obj)
};
std::string describe(RunFolder folder);  // for parameterised test names
void PrintTo(RunFolder folder, std::ostream* out);  // GoogleTest's value printer
bool generatedWorldIsBuilt();            // the build defines the world-data target
RunFolder defaultRunFolder();            // GeneratedWorld when built, Empty otherwise
std::string programPath();
std::string worldDataPath();
std::string failureFolder();

// GoogleTest requires deriving from ::testing::Test; the fixture itself stays a plain holder.
struct OrrelanWorldTest : ::testing::Test {
    XSession x;
    XInput input;
    ProgramRun program;
    int displayWidth = 1024;  // set in a derived fixture's constructor for another screen size
    int displayHeight = 768;

    void SetUp() override;
    void TearDown() override;

    int screenWidth() const { return x.width; }
    int screenHeight() const { return x.height; }

    // Starts the program in a fresh copy of `folder`, with `environment` ("NAME=value") added to
    // the inherited one. Throws (failing the test) when it cannot start.
    void launch(RunFolder folder = defaultRunFolder(), const std::vector<std::string>& arguments = {},
                const std::vector<std::string>& environment = {});
    // launch() and wait until the titled window covers the screen at (0,0) and has the keyboard
    // focus; records a failure (with the window seen) and returns false when it does not.
    bool launchFullScreen(RunFolder folder = defaultRunFolder(), const std::vector<std::string>& arguments = {},
                          const std::vector<std::string>& environment = {});
    WindowInfo waitForFullScreenWindow(std::chrono::milliseconds timeout = kLongWait);
    // Waits until the world is drawn rather than the loading screen: the upper screen (sky) is not
    // dark and the "FPS: " label shows the same black text in two captures in a row, and
    // `alsoReady` holds when given. `shown` gets the last capture.
    bool waitForScene(Image* shown = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(150),
                      const std::function<bool(const Image&)>& alsoReady = {});

    // Frames are drawn only while something changes: holds an arrow key (a level strafe, so the
    // camera moves every tick and frames come back to back) until the FPS number differs from
    // `reference`'s under the same "FPS: " label, then lets go. False when it never changes.
    bool fpsChangesWhileMoving(const Image& reference, std::chrono::milliseconds timeout = std::chrono::seconds(150));

    // The overlay's text, drawn from GL (20,50) and (20,20) in an 18-pt font, as screen rectangles.
    Rect fpsLabel() const { return rectFromBottomLeft(18, 42, 44, 30, screenHeight()); }    // "FPS: "
    Rect fpsNumber() const { return rectFromBottomLeft(64, 42, 172, 30, screenHeight()); }  // "123.762"
    Rect objectCountLine() const { return rectFromBottomLeft(16, 12, 260, 30, screenHeight()); }

    Image capture() const { return captureScreen(x.display); }
    // Like e2e::waitUntil / waitForScreen / waitForRegionChange, but false as soon as the program has
    // exited (a crash then shows in the failure log instead of a long wait).
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kLongWait);
    bool waitForScreen(const std::function<bool(const Image&)>& condition,
                       std::chrono::milliseconds timeout = kLongWait, Image* latest = nullptr);
    bool waitForRegionChange(const Image& reference, Rect region, std::chrono::milliseconds timeout = kLongWait,
                             Image* latest = nullptr, int tolerance = 0);
    ExitReport waitForExit(std::chrono::milliseconds timeout = kLongWait) { return program.waitForExit(timeout); }

    // Saves the screen to <failureFolder()>/<label>.png (also usable for looking at a passing run).
    std::string saveScreenshot(const std::string& label);
    std::string testLabel() const;  // "Suite.Test", '/' replaced, for file names
};

}  // namespace e2e
