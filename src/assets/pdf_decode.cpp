#include "assets/pdf_decode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <vector>

#include "assets/pdf_page_render.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string besideProgram() {
    std::vector<char> self(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", self.data(), PATH_MAX);
    if (length <= 0) return "";
    const std::string program(self.data(), std::size_t(length));
    return program.substr(0, program.rfind('/') + 1) + "orrelan-page-render";
}

// A helper started, its standard output the read end of a pipe; pid -1 when
// it could not start.
struct PageHelper {
    pid_t pid = -1;
    int output = -1;
};

PageHelper startHelper(const char* path, int sideLimit, int page) {
    PageHelper helper;
    int ends[2];
    // Close-on-exec: no other program started meanwhile, on any thread,
    // holds the write end open past the helper's end.
    if (pipe2(ends, O_CLOEXEC) != 0) return helper;
    // A larger pipe carries a 12 MiB page in fewer wake-ups; refused is fine.
    fcntl(ends[0], F_SETPIPE_SZ, 1 << 20);
    const std::string side = std::to_string(sideLimit), pageText = std::to_string(page);
    const std::string& program = pageRendererPath();
    // No shell and no options: the path is an argument the helper never reads as anything else.
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(side.c_str()),
                          const_cast<char*>(pageText.c_str()), const_cast<char*>(path), nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Nothing else of the program's (the X connection, the GL driver's files).
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // a helper whose reader is gone ends
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn(&helper.pid, program.c_str(), &files, &attributes, argv, environ) != 0) helper.pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    close(ends[1]);
    if (helper.pid < 0) {
        close(ends[0]);
        return helper;
    }
    helper.output = ends[0];
    return helper;
}

enum class ReadEnd { Whole, Ended, Late };

// Reads size bytes from the helper, unless its output ends first or the
// deadline passes. A signal (the desktop opener's SIGCHLD) only interrupts.
ReadEnd readBefore(int fd, void* data, std::size_t size, Clock::time_point deadline) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return ReadEnd::Late;
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, int(left));
        if (polled < 0 && errno != EINTR) return ReadEnd::Ended;
        if (polled <= 0) continue;
        const ssize_t got = read(fd, bytes, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return ReadEnd::Ended;
        bytes += got;
        size -= std::size_t(got);
    }
    return ReadEnd::Whole;
}

// Waits for the helper's end, which the desktop opener's reaper never takes:
// it waits for its own children by their ids. -1 when the status is lost
// (SIGCHLD ignored by whoever started us: the system reaped it).
int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

// The helper's page, checked against what was asked before a pixel is read.
DecodedPixels readPage(int fd, int sideLimit, Clock::time_point deadline, ReadEnd* end) {
    RenderedPageHeader header;
    *end = readBefore(fd, &header, sizeof header, deadline);
    if (*end != ReadEnd::Whole) return DecodedPixels::failed(DecodeFailure::Damaged);
    if (header.magic != RenderedPageHeader::kMagic || header.failure < int(DecodeFailure::None) ||
        header.failure > int(DecodeFailure::Unshowable))
        return DecodedPixels::failed(DecodeFailure::Damaged);
    if (header.failure != int(DecodeFailure::None)) return DecodedPixels::failed(DecodeFailure(header.failure));
    if (header.width <= 0 || header.height <= 0 || header.width > sideLimit + 1 || header.height > sideLimit + 1 ||
        header.pageCount <= 0 || header.page < 0 || header.page >= header.pageCount)
        return DecodedPixels::failed(DecodeFailure::Damaged);
    DecodedPixels pixels;
    pixels.width = pixels.imageWidth = header.width;
    pixels.height = pixels.imageHeight = header.height;
    pixels.pageCount = header.pageCount;
    pixels.page = header.page;
    pixels.rgb.resize(std::size_t(header.width) * std::size_t(header.height) * 3);
    *end = readBefore(fd, pixels.rgb.data(), pixels.rgb.size(), deadline);
    if (*end != ReadEnd::Whole) return DecodedPixels::failed(DecodeFailure::Damaged);
    // Its output ends with it: wait for that too, within the deadline.
    char more = 0;
    *end = readBefore(fd, &more, 1, deadline);
    if (*end == ReadEnd::Whole) return DecodedPixels::failed(DecodeFailure::Damaged);  // more than it claimed
    if (*end == ReadEnd::Ended) *end = ReadEnd::Whole;
    return pixels;
}

}  // namespace

// Found once and never destroyed: a decode left running as the process
// ends may still be starting the helper.
const std::string& pageRendererPath() {
    static const std::string* const path = [] {
        const std::string beside = besideProgram();
        if (!beside.empty() && access(beside.c_str(), X_OK) == 0) return new std::string(beside);
        return new std::string(ORRELAN_BUILD_PAGE_RENDERER);
    }();
    return *path;
}

DecodedPixels decodePdf(const char* path, int sideLimit, int page) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPageRenderDeadlineMs);
    PageHelper helper = startHelper(path, sideLimit, page);
    if (helper.pid < 0) return DecodedPixels::failed(DecodeFailure::Unreadable);
    ReadEnd end = ReadEnd::Whole;
    DecodedPixels pixels = readPage(helper.output, sideLimit, deadline, &end);
    close(helper.output);
    if (end == ReadEnd::Late) kill(helper.pid, SIGKILL);
    const int status = reap(helper.pid);
    // Abandoned at the deadline, or ended by its processor limit.
    if (end == ReadEnd::Late || (status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
        return DecodedPixels::failed(DecodeFailure::Unreadable);
    return pixels;
}
