// orrelan-removed-latency [--repetitions N]: the real program with a world of
// 100 small pictures whose kept arrangement lists 1,000,000 files removed
// before (absolute paths of files that do not exist, about 38 MB), beside the
// same world with none removed, each on a private display of its own (Xvfb and
// a window manager), sampled in turn while the other is stopped (SIGSTOP).
// Three figures:
// - processor time at rest after loading, every thread, over 3 s;
// - a real XTest press of `y` (the ground's lighting) from rest until most of
//   the ground's pixels changed on screen;
// - the same press while the write that a first change caused is under way
//   on the writer's thread (for the long list, the 38 MB file).
// First: GoogleTest's names clash with macros of the X headers.
#include "scenario.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "paired.h"
#include "polling.h"
#include "program_run.h"
#include "screen.h"
#include "window_finder.h"
#include "x_input.h"
#include "x_session.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const int kWidth = 1024, kHeight = 768;
const int kDocuments = 100;
const int kRemoved = 1000000;
const double kRestSeconds = 3;
const int kBandRows = 48;  // the rows of the screen the probe reads after each press

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// 100 flat pictures of distinct colours, each with a dark frame.
void writePictures(const std::string& folder) {
    fs::create_directories(folder);
    for (int i = 0; i < kDocuments; ++i) {
        e2e::Image image;
        image.width = image.height = 64;
        e2e::Rgb colour{static_cast<uint8_t>(40 + (i * 37) % 200), static_cast<uint8_t>(40 + (i * 71) % 200),
                        static_cast<uint8_t>(40 + (i * 113) % 200)};
        image.pixels.assign(64 * 64, colour);
        for (int k = 0; k < 64; ++k)
            for (int edge : {0, 1, 62, 63}) {
                image.pixels[edge * 64 + k] = {20, 20, 20};
                image.pixels[k * 64 + edge] = {20, 20, 20};
            }
        char name[32];
        std::snprintf(name, sizeof name, "/picture-%03d.png", i);
        std::string error;
        if (!e2e::saveImage(image, folder + name, e2e::ImageFormat::Png, &error)) throw std::runtime_error(error);
    }
}

// Rows [y, y + rows) of the root window, 0xRRGGBB each.
std::vector<uint32_t> grabRows(Display* display, int y, int rows) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, y, kWidth, rows, AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("cannot read the screen");
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * rows);
    for (int row = 0; row < rows; ++row)
        for (int x = 0; x < kWidth; ++x)
            pixels[static_cast<size_t>(row) * kWidth + x] =
                image->bits_per_pixel == 32
                    ? reinterpret_cast<const uint32_t*>(image->data + row * image->bytes_per_line)[x] & 0xffffff
                    : static_cast<uint32_t>(XGetPixel(image, x, row));
    XDestroyImage(image);
    return pixels;
}

bool differs(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 2) return true;
    return false;
}

int changedCount(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += differs(a[i], b[i]);
    return count;
}

struct Probe {
    int top = 0;      // the band of rows where the ground's lighting changes most pixels
    int changed = 0;  // how many of its pixels a press of `y` changes
};

ino_t inodeOf(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// One program on a display of its own with the world of pictures, loaded.
struct Subject {
    std::string label;
    std::string stateFile;
    e2e::XSession x;
    e2e::ProgramRun program;
    Probe probe;

    void start(const std::string& pictures, const std::string& stateHome) {
        x.start(kWidth, kHeight);
        program.start(e2e::programPath(), "", x.displayName, {pictures}, {"XDG_STATE_HOME=" + stateHome});
        e2e::WindowInfo window = e2e::waitForFullScreenWindow(x.display, "pictures \xe2\x80\x94 Orrelan World", kWidth,
                                                              kHeight, std::chrono::seconds(60));
        if (!window.coversScreen(kWidth, kHeight)) throw std::runtime_error(label + ": no full-screen window");
        XTestFakeMotionEvent(x.display, DefaultScreen(x.display), kWidth - 4, 4, CurrentTime);
        XSync(x.display, False);
        e2e::pause(std::chrono::seconds(4));  // the loading pass, and the full-screen watch's first seconds
        waitForRest();
        std::string said = program.outputSoFar() + program.errorsSoFar();
        if (said.find("unreadable") != std::string::npos || said.find("not saved") != std::string::npos)
            throw std::runtime_error(label + ": the arrangement was not taken: " + said);
    }
    void stop() { kill(-program.process.pid, SIGSTOP); }
    void resume() { kill(-program.process.pid, SIGCONT); }
    void end() {
        resume();
        program.stop();
        x.stop();
    }

    // Until its threads use less than 2% of a core over 300 ms: no frame
    // being drawn, no write under way.
    void waitForRest() {
        Clock::time_point start = Clock::now();
        while (secondsSince(start) < 60) {
            double before = program.processorSeconds();
            e2e::pause(std::chrono::milliseconds(300));
            if (program.processorSeconds() - before < 0.006) return;
        }
        throw std::runtime_error(label + ": never at rest");
    }
    void pressY(bool down) {
        XTestFakeKeyEvent(x.display, XKeysymToKeycode(x.display, XK_y), down, CurrentTime);
        XSync(x.display, False);
    }
    // Seconds from a press of `y` until half the pixels it changes have
    // changed; the key is released afterwards.
    double pressToScreen() {
        std::vector<uint32_t> before = grabRows(x.display, probe.top, kBandRows);
        pressY(true);
        Clock::time_point pressed = Clock::now();
        double seconds = -1;
        while (secondsSince(pressed) < 20) {
            if (changedCount(before, grabRows(x.display, probe.top, kBandRows)) * 2 >= probe.changed) {
                seconds = secondsSince(pressed);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        pressY(false);
        if (seconds < 0) throw std::runtime_error(label + ": the ground did not change after y");
        return seconds;
    }
    // Finds the band of rows that the ground's lighting changes most, with a
    // press there and back.
    void calibrate() {
        std::vector<uint32_t> unlit = grabRows(x.display, 0, kHeight);
        pressY(true);
        pressY(false);
        std::vector<uint32_t> lit;
        int last = -1, steady = 0;
        Clock::time_point start = Clock::now();
        while (steady < 3 && secondsSince(start) < 20) {
            e2e::pause(std::chrono::milliseconds(100));
            lit = grabRows(x.display, 0, kHeight);
            int now = changedCount(unlit, lit);
            steady = now > 0 && now == last ? steady + 1 : 0;
            last = now;
        }
        std::vector<int> perRow(kHeight, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int i = 0; i < kWidth; ++i)
                perRow[y] += differs(unlit[static_cast<size_t>(y) * kWidth + i], lit[static_cast<size_t>(y) * kWidth + i]);
        int best = -1;
        for (int top = 0; top + kBandRows <= kHeight; ++top) {
            int sum = 0;
            for (int y = top; y < top + kBandRows; ++y) sum += perRow[y];
            if (sum > best) best = sum, probe = {top, sum};
        }
        if (probe.changed < kWidth * kBandRows / 10)
            throw std::runtime_error(label + ": y changes too little of the screen: " + std::to_string(probe.changed));
        pressY(true);
        pressY(false);
        e2e::pause(std::chrono::seconds(1));
        settleAfterChange(Clock::now());
    }
    // The write a change causes (about 3 s later) has come and gone.
    void settleAfterChange(Clock::time_point changed) {
        while (secondsSince(changed) < 4) e2e::pause(std::chrono::milliseconds(100));
        waitForRest();
    }
    // Waits, after a first change, for the write it causes to begin: its
    // threads busy for more than half a core over 50 ms, or the file
    // already replaced. True when the write was still under way.
    bool waitForWriteUnderWay(ino_t fileBefore) {
        e2e::pause(std::chrono::milliseconds(300));  // the change's own frames are drawn
        Clock::time_point start = Clock::now();
        std::vector<double> used;
        while (secondsSince(start) < 20) {
            if (inodeOf(stateFile) != fileBefore) return false;
            used.push_back(program.processorSeconds());
            if (used.size() > 5 && used.back() - used[used.size() - 6] > 0.025) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        throw std::runtime_error(label + ": no write after a change");
    }
};

// The program writes the world's first state file after a change; its
// name and format are the program's own.
std::string writeFirstStateFile(const std::string& pictures, const std::string& stateHome) {
    e2e::XSession x;
    e2e::ProgramRun program;
    x.start(kWidth, kHeight);
    program.start(e2e::programPath(), "", x.displayName, {pictures}, {"XDG_STATE_HOME=" + stateHome});
    e2e::waitForFullScreenWindow(x.display, "pictures \xe2\x80\x94 Orrelan World", kWidth, kHeight,
                                 std::chrono::seconds(60));
    e2e::pause(std::chrono::seconds(3));
    e2e::XInput input{x.display};
    input.tapKey(XK_y);  // the ground lit: both worlds begin so
    e2e::pause(std::chrono::milliseconds(300));
    input.tapKey(XK_Escape);
    e2e::ExitReport report = program.waitForExit(std::chrono::seconds(30));
    x.stop();
    if (!report.exitedWith(0)) throw std::runtime_error("the first run did not end well: " + report.describe());
    for (const auto& entry : fs::recursive_directory_iterator(stateHome))
        if (entry.is_regular_file() && entry.path().extension() == ".json") return entry.path().string();
    throw std::runtime_error("the first run wrote no state file under " + stateHome + ": " + report.describe());
}

// The same file with `count` paths of files that do not exist added to its removed list.
void addRemoved(const std::string& from, const std::string& to, int count) {
    std::ifstream in(from);
    nlohmann::json kept = nlohmann::json::parse(in);
    nlohmann::json& removed = kept["removed"];
    if (!removed.is_array()) removed = nlohmann::json::array();
    char path[64];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(path, sizeof path, "/nowhere/removed-%07d.jpg", i);
        removed.push_back(path);
    }
    fs::create_directories(fs::path(to).parent_path());
    std::ofstream(to) << kept.dump();
}

double coresAtRest(Subject& measured, Subject& other) {
    other.stop();
    measured.waitForRest();
    double before = measured.program.processorSeconds();
    e2e::pause(std::chrono::milliseconds(static_cast<int>(kRestSeconds * 1000)));
    double used = measured.program.processorSeconds() - before;
    other.resume();
    return used / kRestSeconds;
}

double keyFromRest(Subject& measured, Subject& other) {
    other.stop();
    measured.waitForRest();
    double seconds = measured.pressToScreen();
    measured.settleAfterChange(Clock::now());
    other.resume();
    return seconds;
}

int writesCaught = 0;
std::vector<double> writeSeconds;  // the long list's writes, from seen busy to the file replaced

double keyDuringWrite(Subject& measured, Subject& other) {
    other.stop();
    measured.waitForRest();
    ino_t file = inodeOf(measured.stateFile);
    measured.pressToScreen();  // the first change
    bool underWay = measured.waitForWriteUnderWay(file);
    Clock::time_point busy = Clock::now();
    double seconds = measured.pressToScreen();
    if (underWay && measured.label == "long") {
        ++writesCaught;
        e2e::waitUntil([&] { return inodeOf(measured.stateFile) != file; }, std::chrono::seconds(30),
                       std::chrono::milliseconds(5));
        writeSeconds.push_back(secondsSince(busy));
    }
    measured.settleAfterChange(Clock::now());
    other.resume();
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 9;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--repetitions") && i + 1 < argc) {
            repetitions = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--repetitions N]\n", argv[0]);
            return 2;
        }
    }
    std::string pattern = (fs::temp_directory_path() / "orrelan-removed-XXXXXX").string();
    std::string home = mkdtemp(pattern.data());
    int status = 0;
    try {
        std::string pictures = home + "/pictures";
        writePictures(pictures);
        std::string first = writeFirstStateFile(pictures, home + "/state-small");
        std::string longFile = home + "/state-long" + first.substr((home + "/state-small").size());
        addRemoved(first, longFile, kRemoved);
        std::printf("state files: %s %ju bytes; the same with %d removed: %ju bytes\n", first.c_str(),
                    static_cast<uintmax_t>(fs::file_size(first)), kRemoved,
                    static_cast<uintmax_t>(fs::file_size(longFile)));

        Subject small, removed;
        small.label = "small";
        small.stateFile = first;
        removed.label = "long";
        removed.stateFile = longFile;
        Clock::time_point opening = Clock::now();
        removed.start(pictures, home + "/state-long");
        std::printf("the long list's world opened and at rest in %.2f s\n", secondsSince(opening));
        removed.stop();
        small.start(pictures, home + "/state-small");
        removed.resume();
        small.stop();
        removed.calibrate();
        small.resume();
        removed.stop();
        small.calibrate();
        removed.resume();
        std::printf("probe: rows %d-%d, %d pixels change\n", small.probe.top, small.probe.top + kBandRows - 1,
                    small.probe.changed);

        bench::printHeading("A world of 100 pictures with 1,000,000 files removed before (the real program, 1024x768)");
        bench::Paired cores = bench::measurePaired(
            "cores at rest, 1,000,000 removed", "cores at rest, nothing removed", repetitions,
            [&] { return coresAtRest(removed, small); }, [&] { return coresAtRest(small, removed); });
        bench::printPaired(cores, bench::Unit{"cores", 1});
        bench::Paired fromRest = bench::measurePaired(
            "y from rest to the ground lit on screen, 1,000,000 removed", "the same, nothing removed", repetitions,
            [&] { return keyFromRest(removed, small); }, [&] { return keyFromRest(small, removed); });
        bench::printPaired(fromRest, bench::kMilliseconds, 1.2);
        bench::Paired duringWrite = bench::measurePaired(
            "y while the first change's write is under way, 1,000,000 removed", "the same, nothing removed",
            repetitions, [&] { return keyDuringWrite(removed, small); },
            [&] { return keyDuringWrite(small, removed); });
        bench::printPaired(duringWrite, bench::kMilliseconds, 1.2);
        bench::printNote("presses with the long list's write under way: " + std::to_string(writesCaught) + " of " +
                         std::to_string(repetitions));
        if (!writeSeconds.empty()) {
            bench::Spread write = bench::spreadOf(writeSeconds);
            std::printf("  the write of the long list, from its thread seen busy to the file replaced: %.0f ms [%.0f .. %.0f]\n",
                        write.median * 1e3, write.low * 1e3, write.high * 1e3);
        }
        small.end();
        removed.end();
        // The program wrote the long list back whole: it was read, not set aside.
        std::ifstream written(longFile);
        std::size_t kept = nlohmann::json::parse(written)["removed"].size();
        std::printf("the long list's file after the run: %ju bytes, %zu removed\n",
                    static_cast<uintmax_t>(fs::file_size(longFile)), kept);
        if (kept < static_cast<std::size_t>(kRemoved)) throw std::runtime_error("the program lost the removed list");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orrelan-removed-latency: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return status;
}
