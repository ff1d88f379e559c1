#include "input/desktop_opener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// The children to reap. A slot holds a process id, or 0; the handler (on
// whichever thread the signal finds) and the starter share them, so they are
// lock-free atomics. The slots come in blocks chained one after another: a
// block is added by the starter when every slot holds a running child, and
// never taken away, so the handler only follows pointers and allocates
// nothing, however many opened programs still run.
constexpr int kSlotsPerBlock = 64;
struct ChildBlock {
    std::atomic<pid_t> slots[kSlotsPerBlock];
    std::atomic<ChildBlock*> next{nullptr};
};
ChildBlock firstBlock;

void reapChildren() {
    for (ChildBlock* block = &firstBlock; block; block = block->next.load()) {
        for (std::atomic<pid_t>& slot : block->slots) {
            pid_t child = slot.load();
            if (child > 0 && waitpid(child, nullptr, WNOHANG) == child) slot.store(0);
        }
    }
}

void onChildEnded(int) {
    int savedErrno = errno;
    reapChildren();
    errno = savedErrno;
}

std::atomic<bool> reaperInstalled{false};

bool rememberIn(ChildBlock& block, pid_t child) {
    for (std::atomic<pid_t>& slot : block.slots) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, child)) return true;
    }
    return false;
}

// Only the GUI thread starts programs, so only it adds blocks.
void remember(pid_t child) {
    ChildBlock* block = &firstBlock;
    for (;;) {
        if (rememberIn(*block, child)) return;
        ChildBlock* next = block->next.load();
        if (!next) {
            next = new ChildBlock();
            next->slots[0].store(child);
            block->next.store(next);
            return;
        }
        block = next;
    }
}

}  // namespace

void installChildReaper() {
    if (reaperInstalled.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = onChildEnded;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &action, nullptr);
}

bool startDetached(const std::vector<std::string>& argv, std::string* error) {
    if (argv.empty()) return false;
    installChildReaper();
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    // Nothing of the world's open files (the X connection, the GL driver's)
    // goes to the child; it starts with no signal blocked, in its own group.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t child = -1;
    int failure = posix_spawnp(&child, arguments[0], &files, &attributes, arguments.data(), environ);
    if (failure == 0) {
        // The signal may go to any thread, even before the child is
        // remembered: looking once more after remembering it misses no end.
        remember(child);
        reapChildren();
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (failure != 0 && error) *error = std::strerror(failure);
    return failure == 0;
}

bool openWithDesktop(const std::string& path, std::string* error) { return startDetached({"xdg-open", path}, error); }
