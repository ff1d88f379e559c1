// A file swapped for a FIFO between the look at its type and the open is refused, never waited
// on: the open cannot block, and the type is read again from what was opened. The swap is made
// inside the look itself, by a stat of this test's own that calls the C library's.
#include "assets/regular_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>

#include "test_files.h"

namespace fs = std::filesystem;

namespace {

std::string swapAfterLook;  // the path whose next stat replaces it with a FIFO, once

}  // namespace

// Every stat of this program comes here; only the armed path is touched.
extern "C" int stat(const char* __restrict path, struct stat* __restrict status) noexcept {
    using Stat = int (*)(const char*, struct stat*);
    static const Stat real = reinterpret_cast<Stat>(dlsym(RTLD_NEXT, "stat"));
    const int result = real(path, status);
    if (!swapAfterLook.empty() && swapAfterLook == path) {
        swapAfterLook.clear();
        unlink(path);
        mkfifo(path, 0600);
    }
    return result;
}

TEST(RegularFileTest, AFifoSwappedInAfterTheLookIsRefusedWithoutWaitingForAWriter) {
    std::string pattern = (fs::temp_directory_path() / "orrelan-swap-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    const std::string path = folder + "/image.png";
    files::writeFile(path, "a regular file at the look");
    swapAfterLook = path;
    std::future<std::pair<std::FILE*, int>> opened = std::async(std::launch::async, [&] {
        std::FILE* file = openRegularFile(path.c_str());
        return std::make_pair(file, errno);
    });
    const bool returned = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the open waits for a writer on the FIFO";
    if (!returned) close(open(path.c_str(), O_WRONLY));  // a writer comes and goes: the open returns
    const auto [file, error] = opened.get();
    EXPECT_TRUE(fs::is_fifo(path)) << "the swap was not made";
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(error, EINVAL) << "refused for its type";
    if (file) std::fclose(file);
    fs::remove_all(folder);
}
