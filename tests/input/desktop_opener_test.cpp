// Starting a program without waiting for it: it gets its arguments as they are, its end is
// reaped without a wait, and one that cannot start says why.
#include "input/desktop_opener.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "test_files.h"

namespace fs = std::filesystem;

namespace {

bool waitUntil(const std::function<bool()>& condition) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60); std::chrono::steady_clock::now() < end;) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Processes whose parent is this one, running or ended and not yet waited
// for, as the kernel lists them.
int childrenOfThisProcess() {
    int children = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = files::readFile((entry.path() / "stat").string());
        std::size_t afterName = stat.rfind(')');  // none: it ended while listed
        if (afterName == std::string::npos) continue;
        char state;
        int parent;
        if (std::sscanf(stat.c_str() + afterName + 1, " %c %d", &state, &parent) == 2 && parent == getpid()) ++children;
    }
    return children;
}

// This process's children as the kernel lists them: id and state ('Z' for one ended and not
// waited for).
std::vector<std::pair<int, char>> listChildren() {
    std::vector<std::pair<int, char>> found;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = files::readFile((entry.path() / "stat").string());
        std::size_t afterName = stat.rfind(')');
        if (afterName == std::string::npos) continue;
        char state;
        int parent;
        if (std::sscanf(stat.c_str() + afterName + 1, " %c %d", &state, &parent) == 2 && parent == getpid())
            found.push_back({std::stoi(name), state});
    }
    return found;
}

int zombies() {
    int count = 0;
    for (const auto& child : listChildren()) count += child.second == 'Z';
    return count;
}

// A folder of the test's own, and a file in it whose making lets the waiting children end.
struct Release {
    std::string folder;
    std::string file;
    Release() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-opener-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        file = folder + "/release";
    }
    ~Release() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void now() const { files::writeFile(file, ""); }
    // A child that waits for the release, `seconds` at most.
    std::vector<std::string> waiter(int seconds) const {
        return {"/bin/sh", "-c", "i=0; while [ ! -e \"$1\" ] && [ $i -lt $2 ]; do sleep 0.05; i=$((i+1)); done", "sh",
                file, std::to_string(seconds * 20)};
    }
};

}  // namespace

TEST(DesktopOpenerTest, StartsWithTheArgumentsAsTheyAreAndLeavesNoZombie) {
    std::string record = (fs::temp_directory_path() / ("orrelan-opened-" + std::to_string(getpid()))).string();
    const std::string tricky = "-n it's \"$HOME\" `id` \xc3\xbc *";
    std::string error;
    ASSERT_TRUE(startDetached({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"", "sh",
                               tricky, record},
                              &error))
        << error;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(startDetached({"true"}, &error)) << error;

    EXPECT_TRUE(waitUntil([&] { return fs::exists(record); }));
    EXPECT_EQ(files::readFile(record), tricky);
    EXPECT_TRUE(waitUntil([] { return childrenOfThisProcess() == 0; })) << childrenOfThisProcess() << " not reaped";
    // Nothing is left for anyone to wait for: every child was reaped.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    fs::remove(record);
}

TEST(DesktopOpenerTest, AProgramThatIsNotThereIsReported) {
    std::string error;
    EXPECT_FALSE(startDetached({"orrelan-no-such-program"}, &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(childrenOfThisProcess(), 0);
}

// A start never waits for the program it started: the child still runs when the start returns,
// and is reaped once it ends.
TEST(DesktopOpenerTest, TheStartReturnsWhileTheProgramRunsAndItsEndIsReapedLater) {
    Release release;
    std::string error;
    ASSERT_TRUE(startDetached(release.waiter(2), &error)) << error;
    std::vector<std::pair<int, char>> running = listChildren();
    ASSERT_EQ(running.size(), 1u) << "the child was waited for";
    EXPECT_NE(running[0].second, 'Z');
    release.now();
    EXPECT_TRUE(waitUntil([] { return childrenOfThisProcess() == 0; })) << "not reaped";
}

// Sixty-four opened programs still running, and a sixty-fifth that ends at once: it is reaped
// too, and so are the others once they end.
TEST(DesktopOpenerTest, ProgramsBeyondSixtyFourStillRunningAreReapedToo) {
    Release release;
    std::string error;
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(startDetached(release.waiter(30), &error)) << error;
    ASSERT_TRUE(startDetached({"true"}, &error)) << error;
    EXPECT_TRUE(waitUntil([] { return childrenOfThisProcess() == 64 && zombies() == 0; }))
        << childrenOfThisProcess() << " children, " << zombies() << " not reaped";
    release.now();
    EXPECT_TRUE(waitUntil([] { return childrenOfThisProcess() == 0; })) << childrenOfThisProcess() << " not reaped";
}

// The opened program gets standard input, output and error, and nothing else of the world's open
// files, even those not marked close-on-exec.
TEST(DesktopOpenerTest, TheProgramInheritsOnlyStandardInputOutputAndError) {
    Release release;
    const int inheritable = open("/dev/null", O_RDONLY);  // no O_CLOEXEC
    ASSERT_GE(inheritable, 3);
    std::string error;
    ASSERT_TRUE(startDetached({"/bin/sh", "-c", "exec sleep 30"}, &error)) << error;
    close(inheritable);
    int child = 0;
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& entry : listChildren())
            if (files::readFile("/proc/" + std::to_string(entry.first) + "/comm") == "sleep\n") child = entry.first;
        return child != 0;
    })) << "the program never ran";
    std::vector<std::string> descriptors;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd"))
        descriptors.push_back(entry.path().filename().string());
    std::sort(descriptors.begin(), descriptors.end());
    EXPECT_EQ(descriptors, (std::vector<std::string>{"0", "1", "2"}));
    ::kill(child, SIGTERM);
    EXPECT_TRUE(waitUntil([] { return childrenOfThisProcess() == 0; })) << "not reaped";
}
