// However a world of files is ended, its last change is kept: each signal a desktop or a terminal
// sends to end a program saves the arrangement and ends with 128 + the signal's number, and Escape
// while a large photograph's full texture is being decoded saves and ends without waiting for it.
// Before the X headers the scenario brings, whose None macro the decode names would meet.
#include "assets/file_decode.h"

#include "world_scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "flat_images.h"
#include "test_files.h"
#include "window_finder.h"

using namespace e2e;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The processor time, in clock ticks, of the program's thread of that name (-1 when it has none).
long threadTime(int pid, const std::string& name) {
    std::error_code ignored;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::string stat = files::readFile((task.path() / "stat").string());
        std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || stat.substr(open + 1, close - open - 1) != name)
            continue;
        long user = 0, system = 0;
        // After the name: the state, ten fields, then utime and stime.
        if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user,
                        &system) == 2)
            return user + system;
    }
    return -1;
}

// A full-texture worker bears that name only while it decodes (idle it is "texture-idle").
bool theWorkerDecodes(int pid) { return threadTime(pid, "full-texture") >= 0; }

struct Ending : WorldScenario {
    std::string home;  // the test's own: pictures/ and state/
    std::string pictures;
    std::string stateHome;

    void SetUp() override {
        WorldScenario::SetUp();
        std::string pattern = (fs::temp_directory_path() / "orrelan-ending-XXXXXX").string();
        home = mkdtemp(pattern.data());
        pictures = home + "/pictures";
        stateHome = home + "/state";
        fs::create_directory(pictures);
    }
    void TearDown() override {
        WorldScenario::TearDown();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    bool openWorld(const std::vector<std::string>& arguments) {
        if (!launchFullScreen(RunFolder::GeneratedWorld, arguments, {"XDG_STATE_HOME=" + stateHome})) return false;
        if (!waitForScene(&shown)) {
            ADD_FAILURE() << "the world never replaced the loading screen";
            return false;
        }
        parkPointer();
        return true;
    }
    json kept() const {
        std::error_code ignored;
        if (fs::is_directory(stateHome))
            for (const auto& entry : fs::recursive_directory_iterator(stateHome, ignored))
                if (entry.path().extension() == ".json")
                    return json::parse(files::readFile(entry.path().string()), nullptr, false);
        return json();
    }
    bool keptGroundLit() const {
        json state = kept();
        return state.is_object() && state.value("groundLit", false);
    }
    // `y`, seen drawn: the ground below the horizon changes its shading.
    bool lightTheGround() {
        Image before = capture();
        input.tapKey(XK_y);
        Rect ground{0, screenHeight() / 2 + 40, screenWidth(), screenHeight() / 2 - 120};
        return waitForRegionChange(before, ground, kLongWait, &shown, 8);
    }
};

struct EndingSignal : Ending, ::testing::WithParamInterface<int> {};

}  // namespace

// The change is a second old at most when the signal comes, long before the keeper's own write.
TEST_P(EndingSignal, SavesTheLastChangeAndEndsWithTheSignalsStatus) {
    const int signal = GetParam();
    fs::copy_file(files::flatPng(64, 48), pictures + "/page.png");
    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(lightTheGround()) << "y changed nothing on screen";
    ASSERT_FALSE(keptGroundLit()) << "written before the signal came: the case shows nothing";
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(program.process.pid, signal), 0);
    ExitReport report = waitForExit();
    std::printf("%s to exit, a second after a change: %lld ms\n", sigabbrev_np(signal),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - sent)
                                           .count()));
    EXPECT_TRUE(report.exitedWith(128 + signal)) << report.describe();
    EXPECT_TRUE(keptGroundLit()) << "the change was lost; the file holds: " << kept().dump();
}

INSTANTIATE_TEST_SUITE_P(EachSignal, EndingSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// A 9000 x 9000 PNG takes about a second to decode for its full texture. Among small neighbours
// its page starts too small to ask for one; framed by a double click, it asks, and Escape comes
// as a worker begins. The save is made, and the program ends well before the decode could have
// (an end that waits for it takes about as long as the decode).
TEST_F(Ending, EscapeWhileAFullTextureDecodesSavesAndEndsAtOnce) {
    fs::copy_file(files::flatPng(9000, 9000), pictures + "/a-large.png");
    constexpr int kNeighbours = 24;
    for (int i = 0; i < kNeighbours; ++i)
        fs::copy_file(files::flatPng(64, 64), pictures + "/b-" + std::to_string(i) + ".png");
    galleryCount = 1 + kNeighbours;
    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitForObjectCount(2 + kNeighbours)) << seen();
    ASSERT_FALSE(theWorkerDecodes(program.process.pid)) << "the small page already asked for its full texture";
    ASSERT_TRUE(lightTheGround()) << "y changed nothing on screen";
    const ScreenPoint at = startDocumentAt(0);
    input.click(at.x, at.y);
    input.click(at.x, at.y);  // a double click frames the page: it stands most of the screen's height
    parkPointer();
    ASSERT_TRUE(waitUntil([&] { return theWorkerDecodes(program.process.pid) || !program.running(); }, kLongWait,
                          std::chrono::milliseconds(2)) &&
                program.running())
        << "no full texture was decoded; " << seen();

    input.gap = std::chrono::milliseconds(0);  // the time measured is the program's alone
    const auto escape = std::chrono::steady_clock::now();
    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - escape);
    std::printf("Escape to exit, a full texture decoding: %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    EXPECT_TRUE(keptGroundLit()) << "the change was lost; the file holds: " << kept().dump();
    // The bound follows the machine: a loaded one (or a sanitized build) decodes slower and ends
    // slower alike, so the end is compared with one decode of the same file made here.
    const auto decodeStart = std::chrono::steady_clock::now();
    const DecodedPixels decoded = decodeFile((pictures + "/a-large.png").c_str(), DecodeLimits{8192, false, 0});
    const auto decodeTook =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - decodeStart);
    std::printf("one decode of the same file here: %lld ms\n", static_cast<long long>(decodeTook.count()));
    EXPECT_LT(took, std::max(std::chrono::milliseconds(250), decodeTook / 4)) << "the end waited for the decode";
}

// A save that fails on the way out is said on standard error, and the exit status says so too.
TEST_F(Ending, ASaveThatFailsOnTheWayOutIsSaidAndEndsWithStatusOne) {
    fs::copy_file(files::flatPng(64, 48), pictures + "/page.png");
    ASSERT_TRUE(openWorld({pictures}));
    // A folder, not empty, where the file would go: the write's rename over it fails.
    std::string lock;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(stateHome, ignored))
        if (entry.path().extension() == ".lock") lock = entry.path().string();
    ASSERT_FALSE(lock.empty()) << "no lock beside the state file";
    const std::string statePath = lock.substr(0, lock.size() - 5);
    fs::create_directories(statePath + "/in-the-way");
    ASSERT_TRUE(lightTheGround()) << "y changed nothing on screen";
    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(1)) << report.describe();
    EXPECT_NE(report.err.find("orrelan-world: Arrangement not saved: "), std::string::npos) << report.err;
}

// "Exit", the window closed as a window manager closes it, and the X server letting the program
// go: each saves the change on the way out and ends with its status.
TEST_F(Ending, ExitAClosedWindowAndALostXServerSaveTheLastChangeToo) {
    fs::copy_file(files::flatPng(64, 48), pictures + "/page.png");
    struct WayOut {
        const char* what;
        std::function<void(Ending&)> end;
        int status;
    };
    auto window = [](Ending& test) { return findWindow(test.x.display, "Orrelan World").id; };
    const WayOut ways[] = {
        // Beside the page, which stands in the middle as high as a square one.
        {"Exit", [](Ending& test) { ASSERT_TRUE(test.openGeneralMenuOfFiles(150, 300)); test.chooseMenuItem("Exit"); }, 0},
        {"the window closed",
         [&](Ending& test) {
             Display* display = test.x.display;
             XEvent event{};
             event.xclient.type = ClientMessage;
             event.xclient.window = window(test);
             event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
             event.xclient.format = 32;
             event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
             event.xclient.data.l[1] = CurrentTime;
             XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
             XFlush(display);
         },
         0},
        {"the X server let it go",
         [&](Ending& test) {
             XKillClient(test.x.display, window(test));
             XFlush(test.x.display);
         },
         1},
    };
    for (const WayOut& way : ways) {
        SCOPED_TRACE(way.what);
        fs::remove_all(stateHome);
        ASSERT_TRUE(openWorld({pictures}));
        ASSERT_TRUE(lightTheGround()) << "y changed nothing on screen";
        way.end(*this);
        ExitReport report = waitForExit();
        EXPECT_TRUE(report.exitedWith(way.status)) << report.describe();
        EXPECT_TRUE(keptGroundLit()) << "the change was lost; the file holds: " << kept().dump();
        program.stop();
    }
}
