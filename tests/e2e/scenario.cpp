/*
 * Runs the program once per test on its own display and decides by polling captures whether it got
 * where the scenario wants it. SetUp opens the display and hands it to the input, launch puts the
 * program on it, and TearDown collects evidence before stopping both. The fixture's waits for
 * scenes, regions and the FPS number go through waitForScreen, which captures afresh on each poll,
 * and that through waitFor, which also ends once the program has exited.
 */
#include "scenario.h"

#include "test_files.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace e2e {

namespace {

// A variable that is set but empty counts as unset, so the fallback applies.
std::string fromEnvironmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

// Black text over the (light) scene: some dark pixels, most not.
bool showsText(const Image& screen, Rect region) {
    int dark = countPixels(screen, region, [](Rgb c) { return isDark(c); });
    // The 44 by 30 FPS label has 1320 pixels, so 11 to 659 dark ones pass: a blank area fails the
    // lower bound, an all-dark one the upper.
    return dark > 10 && dark < region.width * region.height / 2;
}

bool skyIsLight(const Image& screen) {
    Rect sky{0, 0, screen.width, screen.height / 4};
    // At 1024 by 768 the top quarter holds 196608 pixels, and fewer than 49152 of them may be
    // dark.
    return countPixels(screen, sky, [](Rgb c) { return isDark(c); }) < sky.width * sky.height / 4;
}

// A sanitized program's leak report can only name (and so suppress) what the GL driver keeps
// until exit when the driver stays loaded: preload it, unless the caller chose a preload.
std::vector<std::string> programEnvironment() {
    std::string driver = ORRELAN_PROGRAM_PRELOAD;
    if (driver.empty() || std::getenv("LD_PRELOAD")) return {};
    return {"LD_PRELOAD=" + driver};
}

}  // namespace

std::string describe(RunFolder folder) { return folder == RunFolder::Empty ? "EmptyFolder" : "GeneratedWorld"; }

void PrintTo(RunFolder folder, std::ostream* out) { *out << describe(folder); }

bool generatedWorldIsBuilt() { return ORRELAN_HAS_WORLD_DATA != 0; }

RunFolder defaultRunFolder() { return generatedWorldIsBuilt() ? RunFolder::GeneratedWorld : RunFolder::Empty; }

std::string programPath() { return fromEnvironmentOr("ORRELAN_PROGRAM", ORRELAN_PROGRAM); }

std::string worldDataPath() { return fromEnvironmentOr("ORRELAN_WORLD_DATA", ORRELAN_WORLD_DATA); }

std::string failureFolder() { return ORRELAN_E2E_FAILURES; }

void OrrelanWorldTest::SetUp() {
    // With an error code, remove reports trouble there instead of throwing.
    std::error_code ignored;
    std::filesystem::remove(failureFolder() + "/" + testLabel() + ".png", ignored);
    std::filesystem::remove(failureFolder() + "/" + testLabel() + ".log", ignored);
    x.start(displayWidth, displayHeight);
    // The input borrows the session's connection, so this must follow x.start.
    input.display = x.display;
}

void OrrelanWorldTest::TearDown() {
    if (HasFailure() && x.display) {
        std::error_code ignored;
        std::filesystem::create_directories(failureFolder(), ignored);
        // The capture comes before the kill below, while the program's window can still be on the
        // screen.
        std::string png = saveScreenshot(testLabel());
        std::string log = failureFolder() + "/" + testLabel() + ".log";
        files::writeFile(log, program.kill().describe());
        std::cerr << "[ e2e ] failure screenshot: " << png << "\n[ e2e ] program output: " << log << "\n";
    }
    // The program goes before the display it is drawing on.
    program.stop();
    x.stop();
}

void OrrelanWorldTest::launch(RunFolder folder, const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment) {
    std::string source = folder == RunFolder::Empty ? std::string() : worldDataPath();
    std::vector<std::string> variables = programEnvironment();
    variables.insert(variables.end(), environment.begin(), environment.end());
    program.start(programPath(), source, x.displayName, arguments, variables);
}

bool OrrelanWorldTest::launchFullScreen(RunFolder folder, const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment) {
    launch(folder, arguments, environment);
    WindowInfo window = waitForFullScreenWindow();
    // The wait hands back the last window seen even on a time-out, so the size is tested again
    // before its id is used for the focus.
    bool fullScreen = window.coversScreen(screenWidth(), screenHeight());
    bool focused = fullScreen && waitFor([&] { return hasInputFocus(x.display, window.id); });
    if (focused) return true;
    ADD_FAILURE() << "no focused full-screen window titled \"" << kWindowTitle << "\": last seen "
                  << window.describe() << (focused ? ", focused" : ", not focused") << "\nprogram "
                  << (program.running() ? "still running" : program.process.status.describe());
    // ADD_FAILURE does not end the test; the caller's ASSERT_TRUE on this result does.
    return false;
}

WindowInfo OrrelanWorldTest::waitForFullScreenWindow(std::chrono::milliseconds timeout) {
    WindowInfo last;
    waitFor(
        [&] {
            // Kept outside the lambda so that a time-out still leaves something to describe.
            last = findWindow(x.display, kWindowTitle);
            return last.coversScreen(screenWidth(), screenHeight());
        },
        timeout);
    return last;
}

bool OrrelanWorldTest::waitForScene(Image* shown, std::chrono::milliseconds timeout,
                                    const std::function<bool(const Image&)>& alsoReady) {
    Image previous;
    return waitForScreen(
        [&](const Image& now) {
            // The first capture never passes, having no predecessor to compare with; the emptiness
            // test must stay ahead of the comparison. alsoReady runs last, only on captures that
            // are already steady.
            bool steady = skyIsLight(now) && showsText(now, fpsLabel()) && !previous.pixels.empty() &&
                          countTextDifferences(previous, now, fpsLabel()) == 0 && (!alsoReady || alsoReady(now));
            previous = now;
            return steady;
        },
        timeout, shown);
}

bool OrrelanWorldTest::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    bool exited = false;
    bool met = waitUntil(
        [&] {
            // The condition is asked before the program's state, so one that already holds counts
            // even if the program has just ended. Otherwise an exit returns true merely to stop
            // the polling, and `exited` turns the result into false.
            if (condition()) return true;
            exited = !program.running();
            return exited;
        },
        timeout);
    return met && !exited;
}

bool OrrelanWorldTest::waitForScreen(const std::function<bool(const Image&)>& condition,
                                     std::chrono::milliseconds timeout, Image* latest) {
    Image now;
    bool met = waitFor(
        [&] {
            now = capture();
            return condition(now);
        },
        timeout);
    // Filled on failure too, so messages can describe the final capture.
    if (latest) *latest = std::move(now);
    return met;
}

bool OrrelanWorldTest::waitForRegionChange(const Image& reference, Rect region, std::chrono::milliseconds timeout,
                                           Image* latest, int tolerance) {
    return waitForScreen([&](const Image& now) { return differsIn(reference, now, region, tolerance); }, timeout,
                         latest);
}

bool OrrelanWorldTest::fpsChangesWhileMoving(const Image& reference, std::chrono::milliseconds timeout) {
    input.pressKey(XK_Right);
    bool changed = waitForScreen(
        [&](const Image& now) {
            // An unchanged label shows that the overlay is drawn as in the reference; only then
            // does a difference in the number count.
            return countTextDifferences(reference, now, fpsLabel()) == 0 &&
                   countTextDifferences(reference, now, fpsNumber()) > 0;
        },
        timeout);
    // Released whether or not the number changed, or the key would stay down for the rest of the
    // test.
    input.releaseKey(XK_Right);
    return changed;
}

std::string OrrelanWorldTest::saveScreenshot(const std::string& label) {
    std::string path = failureFolder() + "/" + label + ".png";
    std::string error;
    // A failed save is only printed, and the path is returned regardless.
    if (!savePng(capture(), path, &error)) std::cerr << "[ e2e ] " << error << "\n";
    return path;
}

std::string OrrelanWorldTest::testLabel() const {
    // GoogleTest gives null here when no test is running, so call this only from within one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string label = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised names contain slashes, which would act as folders in a path:
    // "Sizes/Suite.Case/0" becomes "Sizes_Suite.Case_0".
    for (char& c : label)
        if (c == '/') c = '_';
    return label;
}

}  // namespace e2e
