/*
 * Runs a child program in a process group of its own, with a chosen environment and redirected
 * output, and ends the whole group on request. start forks and records the pid; running is the one
 * place that collects the exit status, and waitForExit and stop rely on it. The pid is kept after
 * the child has been reaped, so that processes left in its group can still be found and killed.
 */
#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace e2e {

namespace {

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Inherited entries are dropped if their name is set or removed in the options, then the set ones
// are appended: an inherited A=1 with A=2 set leaves only A=2. A name that is both set and removed
// ends up set.
std::vector<std::string> buildEnvironment(const SpawnOptions& options) {
    std::vector<std::string> result;
    auto overridden = [&](const std::string& name) {
        auto sameName = [&](const std::string& e) { return nameOf(e) == name; };
        return std::any_of(options.setEnvironment.begin(), options.setEnvironment.end(), sameName) ||
               std::find(options.removeEnvironment.begin(), options.removeEnvironment.end(), name) !=
                   options.removeEnvironment.end();
    };
    for (char** e = environ; *e; ++e)
        if (!overridden(nameOf(*e))) result.emplace_back(*e);
    result.insert(result.end(), options.setEnvironment.begin(), options.setEnvironment.end());
    return result;
}

// The pointers refer into the given strings, which must stay alive and unchanged until exec; the
// closing null marks the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Runs in the forked child: only async-signal-safe calls until exec.
[[noreturn]] void becomeChild(char* const* argv, char* const* envp, const SpawnOptions& options,
                              pid_t parent) {
    setpgid(0, 0);
    // If the harness dies without cleaning up, take the child with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would come; the changed parent
    // pid reveals that case.
    if (getppid() != parent) _exit(126);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    const char* outPath = options.stdoutPath.empty() ? "/dev/null" : options.stdoutPath.c_str();
    const char* errPath = options.stderrPath.empty() ? "/dev/null" : options.stderrPath.c_str();
    // Opened after the chdir, so a relative output path is resolved in the child's working
    // directory.
    int out = open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Nothing of the harness (X connection, pipes) leaks into the child, except what it asked for.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != options.keepOpenFd) close(fd);
    execvpe(argv[0], argv, envp);
    // Reached only if exec fails: 127 means the program could not be run, 126 that the preparation
    // failed. _exit skips the exit handlers and buffered output copied from the harness.
    _exit(127);
}

}  // namespace

std::string ChildStatus::describe() const {
    if (exited) return "exited with status " + std::to_string(code);
    if (signalled) return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    return "still running";
}

ChildProcess::~ChildProcess() { stop(std::chrono::seconds(2)); }

void ChildProcess::start(const std::vector<std::string>& argv, const SpawnOptions& options) {
    // An ended child still counts as running here until running() has reaped it.
    if (pid > 0 && !reaped) throw std::runtime_error("ChildProcess::start while the last child runs");
    // Everything that allocates is done before the fork, since another thread could hold the
    // allocator's lock at that moment and the child would wait for it forever.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = buildEnvironment(options);
    std::vector<char*> argp = pointersTo(args);
    std::vector<char*> envp = pointersTo(env);
    pid_t parent = getpid();
    pid_t child = fork();
    if (child < 0) throw std::runtime_error(std::string("fork failed: ") + strerror(errno));
    if (child == 0) becomeChild(argp.data(), envp.data(), options, parent);
    setpgid(child, child);  // also here, so the group exists before we ever signal it
    pid = child;
    reaped = false;
    status = {};
}

bool ChildProcess::running() {
    if (pid <= 0 || reaped) return false;
    int raw = 0;
    pid_t r = waitpid(pid, &raw, WNOHANG);
    if (r == 0) return true;
    // Set even when waitpid fails, so that the pid is not waited for twice. Exit status 3 is
    // stored as code 3 and signal 0, death by SIGKILL as code -1 and signal 9.
    reaped = true;
    if (r == pid) {
        status.exited = WIFEXITED(raw);
        status.code = status.exited ? WEXITSTATUS(raw) : -1;
        status.signalled = WIFSIGNALED(raw);
        status.signal = status.signalled ? WTERMSIG(raw) : 0;
    }
    return false;
}

// Polls every 10 ms and checks the child before the clock, so a zero timeout still looks once.
bool ChildProcess::waitForExit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool ChildProcess::groupIsGone() const {
    if (pid <= 0) return true;
    // Signal 0 delivers nothing and only tests for existence. Other errors, such as a lack of
    // permission, mean that the group still has members.
    return kill(-pid, 0) != 0 && errno == ESRCH;
}

// The grace period covers the leader only: once it has ended, or the further wait of up to ten
// seconds is over, remaining members get SIGKILL at once. This also happens if the leader had
// ended before the call.
void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (pid <= 0) return;
    if (running()) {
        kill(-pid, SIGTERM);
        if (!waitForExit(grace)) {
            kill(-pid, SIGKILL);
            waitForExit(std::chrono::seconds(10));
        }
    }
    // Whatever the leader left behind in its group goes too.
    if (!groupIsGone()) kill(-pid, SIGKILL);
}

}  // namespace e2e
