// The soak: the real program on the generated world, driven for about a minute by a seeded script
// of random user input, must keep running and drawing, report nothing to the sanitizers and still
// end with status 0 on Escape.
//
//   ORRELAN_SOAK_SECONDS=600  (default 60)  more input; run the binary directly, CTest stops it at 300 s
//   ORRELAN_SOAK_SEED=12345   (default 8)   another script
//   ORRELAN_SOAK_LOG=path                   keep the event log of a passing run too
//
// A failure prints the command that replays it and keeps the event log beside its screenshot.
#include "scenario.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "expected_menus.h"
#include "menu_probe.h"
#include "screen_watch.h"
#include "soak_script.h"
#include "start_view.h"

using namespace e2e;
using namespace reliability;

namespace {

const uint32_t kDefaultSeed = 8;
const int kDefaultSeconds = 60;
// Actions per second of input, measured: a click takes 150 ms of events, a drag or a look
// about half a second, a menu round trip a second or more with its waits.
const int kActionsPerSecond = 2;
// Dozens of frames of a sanitized build with hundreds of objects; a menu that opens later than
// this is still kept clear of (its "Exit" stays on the list below).
const std::chrono::milliseconds kMenuWait = std::chrono::seconds(3);
const int kExitMargin = 12;  // kept between a left press and an "Exit" item that may be open

int environmentNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    if (!value || !*value) return fallback;
    return static_cast<int>(std::strtol(value, nullptr, 10));
}

std::string selfPath() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("soak_tests");
}

// The program's resident memory, for the record (not judged: the driver's pools make it noisy).
long residentKiB(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

const KeySym kArrowKeys[] = {XK_Left, XK_Up, XK_Right, XK_Down};

const char* const kSanitizerMarks[] = {"ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer",
                                       "ERROR: UndefinedBehaviorSanitizer"};

}  // namespace

struct Soak : OrrelanWorldTest {
    uint32_t seed = static_cast<uint32_t>(environmentNumber("ORRELAN_SOAK_SEED", kDefaultSeed));
    int seconds = std::max(1, environmentNumber("ORRELAN_SOAK_SECONDS", kDefaultSeconds));
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::vector<std::string> events;
    std::vector<expected::ScreenDisc> exitItems;  // "Exit" discs of general menus that may be open
    std::map<std::string, int> tally;
    bool steering = false;  // m toggles the camera's turn toward the pointer
    int xEvents = 0;        // pointer moves, button and key presses and releases sent

    // The harness's input, counted.
    void moveTo(int px, int py) {
        input.moveTo(px, py);
        ++xEvents;
    }
    void press(MouseButton button) {
        input.press(button);
        ++xEvents;
    }
    void release(MouseButton button) {
        input.release(button);
        ++xEvents;
    }
    void click(int px, int py, MouseButton button) {
        moveTo(px, py);
        press(button);
        release(button);
    }
    void pressKey(KeySym key) {
        input.pressKey(key);
        ++xEvents;
    }
    void releaseKey(KeySym key) {
        input.releaseKey(key);
        ++xEvents;
    }
    void pressAll(const Modifiers& held) {
        for (KeySym key : held) pressKey(key);
    }
    void releaseAll(const Modifiers& held) {
        for (auto key = held.rbegin(); key != held.rend(); ++key) releaseKey(*key);
    }
    void tapKey(KeySym key, const Modifiers& held = {}) {
        pressAll(held);
        pressKey(key);
        releaseKey(key);
        releaseAll(held);
    }

    void TearDown() override {
        if (HasFailure()) {
            std::error_code ignored;
            std::filesystem::create_directories(failureFolder(), ignored);
            std::string path = failureFolder() + "/" + testLabel() + ".events.txt";
            writeEvents(path);
            std::cerr << "[ soak ] seed " << seed << "; replay with:\n  ORRELAN_SOAK_SEED=" << seed
                      << " ORRELAN_SOAK_SECONDS=" << seconds << " " << selfPath()
                      << " --gtest_filter=" << testLabel() << "\n[ soak ] event log: " << path << "\n";
        }
        OrrelanWorldTest::TearDown();
    }

    void writeEvents(const std::string& path) const {
        std::ofstream out(path);
        out << "seed " << seed << ", " << seconds << " s of input\n";
        for (const std::string& line : events) out << line << "\n";
    }

    void note(const std::string& text) {
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::ostringstream line;
        line.setf(std::ios::fixed);
        line.precision(2);
        line << "[" << t << " s] " << text;
        events.push_back(line.str());
    }

    // A left press inside an open general menu's centre item would end the program: such a
    // press is moved straight out of it.
    SoakPoint awayFromExit(SoakPoint p) {
        for (int round = 0; round < 4; ++round) {
            bool moved = false;
            for (const expected::ScreenDisc& exit : exitItems) {
                double dx = p.x - exit.x, dy = p.y - exit.y;
                double distance = std::hypot(dx, dy);
                double keep = exit.radius + kExitMargin;
                if (distance >= keep) continue;
                if (distance < 1) dx = 1, dy = 0, distance = 1;
                SoakPoint out{exit.x + static_cast<int>(std::ceil(dx / distance * keep)),
                              exit.y + static_cast<int>(std::ceil(dy / distance * keep))};
                if (out.x < 0 || out.x >= screenWidth() || out.y < 0 || out.y >= screenHeight())
                    out = {exit.x - (out.x - exit.x), exit.y - (out.y - exit.y)};
                note("  press moved off \"Exit\" at (" + std::to_string(exit.x) + "," + std::to_string(exit.y) +
                     "): (" + std::to_string(p.x) + "," + std::to_string(p.y) + ") -> (" + std::to_string(out.x) +
                     "," + std::to_string(out.y) + ")");
                p = out;
                moved = true;
            }
            if (!moved) break;
        }
        return p;
    }

    void leftClickAt(SoakPoint p) {
        p = awayFromExit(p);
        click(p.x, p.y, LeftButton);
    }

    void dragAlong(std::vector<SoakPoint> path, const Modifiers& held) {
        path.front() = awayFromExit(path.front());
        moveTo(path.front().x, path.front().y);
        pressAll(held);
        press(LeftButton);
        for (size_t i = 1; i < path.size(); ++i) moveTo(path[i].x, path[i].y);
        release(LeftButton);
        releaseAll(held);
    }

    // After a right release the frame picks, the tick opens a menu from what it found and the
    // next frame draws it. Which one opened, if any, is read from the screen; the press that
    // follows an opened menu is then aimed at one of its ring items (or elsewhere, or left out).
    void followMenu(SoakPoint at, const SoakAction& action) {
        expected::MenuLayout general = expected::generalMenuAt(at.x, at.y, screenWidth(), screenHeight());
        expected::MenuLayout collection = expected::collectionMenuAt(at.x, at.y, screenWidth(), screenHeight());
        exitItems.push_back(general.centre);
        const expected::MenuLayout* seen = nullptr;
        Image last;
        watchScreen(
            *this,
            [&](const Image& now) {
                if (showsMenu(now, general)) seen = &general;
                else if (showsMenu(now, collection)) seen = &collection;
                return seen != nullptr;
            },
            kMenuWait, &last);
        if (!seen) {
            note("  no menu seen at (" + std::to_string(at.x) + "," + std::to_string(at.y) + ")");
            ++tally["menus not seen"];
            note("  " + describeProbe(last, general));
            note("  " + describeProbe(last, collection));
            return;
        }
        ++tally[seen->name + "s seen"];
        // Opening either menu closed any other general menu.
        exitItems.clear();
        if (seen == &general) exitItems.push_back(general.centre);
        note("  " + seen->name + " seen");

        SoakPoint press = action.elsewhere;
        if (action.followUp == MenuFollowUp::Leave) {
            note("  menu left open");
            return;
        }
        if (action.followUp == MenuFollowUp::RingItem) {
            const expected::ScreenDisc& item =
                seen == &general ? general.ring[action.generalItem] : collection.ring[action.collectionItem];
            press = {item.x, item.y};
            ++tally["item \"" + item.label + "\""];
            note("  clicking \"" + item.label + "\" at (" + std::to_string(item.x) + "," + std::to_string(item.y) +
                 ")");
        } else {
            note("  clicking elsewhere");
        }
        leftClickAt(press);
        bool closed = watchScreen(*this, [&](const Image& now) { return showsNoPartOf(now, *seen); }, kLongWait);
        note(closed ? "  menu closed" : "  menu still drawn");
        if (closed) exitItems.clear();
    }

    // Three captures in a row that hardly differ below the message lines: the flight has arrived.
    bool waitForSteadyView() {
        Rect region{0, 240, screenWidth(), screenHeight() - 320};
        Image previous = grabScreen(x.display);
        int steadyPairs = 0;
        return watchScreen(
            *this,
            [&](const Image& now) {
                steadyPairs = identicalIn(previous, now, region) ? steadyPairs + 1 : 0;
                previous = now;
                return steadyPairs >= 2;
            },
            kLongWait);
    }

    // Selected objects are tinted red.
    static int reddish(const Image& screen, Rect region) {
        return countPixels(screen, region, [](Rgb c) { return c.r > c.g + 60 && c.r > c.b + 60; });
    }

    // At the start pose the camera looks level, so a new parent stands straight ahead, in
    // front of whatever was made there before: that stack is selected and deleted first, then
    // the new parent is right-clicked. Steering would turn the view away before the pick.
    void parentMenu(const SoakAction& action) {
        if (steering) tapKey(XK_m);
        moveTo(screenWidth() / 2, screenHeight() / 2);
        tapKey(XK_0);
        if (!waitForSteadyView()) note("  the view did not settle");
        ViewPoint spot =
            projectFromStartPose(kLevelParentX, kLevelParentY, kLevelParentZ, screenWidth(), screenHeight());
        Rect around{spot.x - 30, spot.y - 30, 60, 60};
        dragAlong({{spot.x - 70, spot.y - 70}, {spot.x, spot.y}, {spot.x + 70, spot.y + 70}}, {});
        if (watchScreen(*this, [&](const Image& now) { return reddish(now, around) > 200; }, kMenuWait)) {
            tapKey(XK_Delete);
            if (!watchScreen(*this, [&](const Image& now) { return reddish(now, around) == 0; }, kMenuWait))
                note("  the selection did not go");
        } else {
            note("  nothing selected where the parents stand");
        }
        tapKey(XK_n);
        click(spot.x, spot.y, RightButton);
        followMenu({spot.x, spot.y}, action);
        if (steering) tapKey(XK_m);
    }

    void perform(const SoakAction& action) {
        const std::vector<SoakPoint>& path = action.path;
        switch (action.kind) {
            case SoakKind::LeftClick:
                leftClickAt(path.front());
                break;
            case SoakKind::RubberBand:
                dragAlong(path, {});
                break;
            case SoakKind::CtrlDrag:
                dragAlong(path, {XK_Control_L});
                break;
            case SoakKind::RightClick:
                click(path.front().x, path.front().y, RightButton);
                followMenu(path.front(), action);
                break;
            case SoakKind::RightLook:
                moveTo(path.front().x, path.front().y);
                press(RightButton);
                for (size_t i = 1; i < path.size(); ++i) moveTo(path[i].x, path[i].y);
                release(RightButton);
                // A look opens no menu, so a click at once where "Exit" would be is safe.
                if (action.followUp != MenuFollowUp::Leave) leftClickAt(path.front());
                break;
            case SoakKind::ParentMenu:
                parentMenu(action);
                break;
            case SoakKind::NewCollection:
                tapKey(XK_n);
                break;
            case SoakKind::Delete:
                tapKey(XK_Delete);
                break;
            case SoakKind::Shrink:
            case SoakKind::Grow: {
                KeySym key = action.kind == SoakKind::Shrink ? XK_bracketleft : XK_bracketright;
                pressKey(key);
                pause(std::chrono::milliseconds(action.holdMs));
                releaseKey(key);
                break;
            }
            case SoakKind::Recall:
                tapKey(XK_0 + action.digit);
                break;
            case SoakKind::Store:
                tapKey(XK_0 + action.digit, {XK_Alt_L});
                break;
            case SoakKind::Home:
                tapKey(XK_0);
                break;
            case SoakKind::Space:
                tapKey(XK_space);
                break;
            case SoakKind::GroundLight:
                tapKey(XK_y);
                break;
            case SoakKind::Steering:
                tapKey(XK_m);
                steering = !steering;
                break;
            case SoakKind::Arrows: {
                for (int a : action.arrows) pressKey(kArrowKeys[a]);
                pause(std::chrono::milliseconds(action.holdMs));
                std::vector<int> order = action.arrows;
                if (!action.releaseInOrder) std::reverse(order.begin(), order.end());
                for (int a : order) releaseKey(kArrowKeys[a]);
                break;
            }
            case SoakKind::EdgeMove:
                for (const SoakPoint& p : path) moveTo(p.x, p.y);
                break;
        }
    }

    std::string summary() const {
        std::ostringstream text;
        for (const auto& entry : tally) text << "  " << entry.first << ": " << entry.second << "\n";
        return text.str();
    }
};

TEST_F(Soak, RandomInputLeavesItRunningDrawingAndClean) {
    int count = seconds * kActionsPerSecond;
    std::vector<SoakAction> script = soakScript(seed, count, screenWidth(), screenHeight());
    note("seed " + std::to_string(seed) + ", " + std::to_string(count) + " actions");

    ASSERT_TRUE(launchFullScreen());
    ASSERT_TRUE(waitForScene()) << "the world never replaced the loading screen";
    tapKey(XK_0, {XK_Alt_L});  // bookmark 0: the start pose, for the parent menus
    tapKey(XK_n);              // parents from the start
    tapKey(XK_n);

    long residentBefore = residentKiB(program.process.pid);
    started = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const SoakAction& action = script[i];
        note("#" + std::to_string(i) + " " + describe(action));
        ++tally[kindName(action.kind)];
        perform(action);
        ASSERT_TRUE(program.running()) << "the program ended during action #" << i << " (" << describe(action)
                                       << "), seed " << seed << ": " << program.process.status.describe();
    }
    double inputSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    note("script done");

    // Close whatever menu is open (no "Exit" can be near a corner), then frames must still come
    // while the world moves (a held arrow key: frames back to back).
    click(screenWidth() - 3, 3, LeftButton);
    Image first = grabScreen(x.display);
    input.pressKey(XK_Right);
    EXPECT_TRUE(watchScreen(
        *this,
        [&](const Image& now) {
            return countTextDifferences(first, now, fpsNumber()) > 0 &&
                   countPixels(now, fpsLabel(), [](Rgb c) { return isDark(c); }) > 10;
        },
        std::chrono::seconds(150)))
        << "frames stopped: the FPS line " << fpsNumber().describe() << " no longer changes (seed " << seed << ")";
    input.releaseKey(XK_Right);

    long residentAfter = residentKiB(program.process.pid);
    tapKey(XK_Escape);
    ExitReport report = waitForExit(kLongWait);
    EXPECT_TRUE(report.exitedWith(0)) << "seed " << seed << ": " << report.describe();
    for (const char* mark : kSanitizerMarks)
        EXPECT_EQ(report.err.find(mark), std::string::npos)
            << "\"" << mark << "\" on standard error, seed " << seed << ":\n" << report.describe();

    // A still right click opens a menu unless it lands on an object that is no parent (the pages
    // cover little of the view); the parent menus always aim at a parent. A menu that does not
    // show where its layout puts it counts as not seen.
    int rightClicks = tally["right click"] + tally["collection parent menu"];
    int menusSeen = tally["general menus seen"] + tally["collection menus seen"];
    EXPECT_GE(4 * menusSeen, 3 * rightClicks) << "seed " << seed << ": " << tally["menus not seen"]
                                          << " right clicks showed no menu\n" << summary();

    if (const char* path = std::getenv("ORRELAN_SOAK_LOG")) writeEvents(path);
    std::cout << "[ soak ] seed " << seed << ": " << count << " actions, " << xEvents << " X events in "
              << inputSeconds << " s; the program's resident memory " << residentBefore << " KiB before, "
              << residentAfter << " KiB after\n"
              << summary();
}
