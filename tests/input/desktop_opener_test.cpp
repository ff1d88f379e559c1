// Starting a program without waiting for it: it gets its arguments as they are, its end is
// reaped without a wait, and one that cannot start says why.
#include "input/desktop_opener.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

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
    EXPECT_TRUE(waitUntil([] { return detachedStillRunning() == 0; })) << detachedStillRunning() << " not reaped";
    // Nothing is left for anyone to wait for: every child was reaped.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    fs::remove(record);
}

TEST(DesktopOpenerTest, AProgramThatIsNotThereIsReported) {
    std::string error;
    EXPECT_FALSE(startDetached({"orrelan-no-such-program"}, &error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(detachedStillRunning(), 0);
}
