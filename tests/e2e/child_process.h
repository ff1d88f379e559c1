// A child process started in its own process group, so it and anything it spawns can be ended together.
// It only starts, polls, signals and reaps; output goes to files (or /dev/null) that it never reads.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

// How a child ended, as waitpid reported it.
struct ChildStatus {
    bool exited = false;     // ended through exit(); `code` holds its status
    int code = -1;
    bool signalled = false;  // ended by a signal; `signal` holds it
    int signal = 0;
    std::string describe() const;
};

struct SpawnOptions {
    std::string workingDirectory;                 // empty: inherit
    std::vector<std::string> setEnvironment;      // "NAME=value", override the inherited environment
    std::vector<std::string> removeEnvironment;   // names dropped from the inherited environment
    std::string stdoutPath;                       // empty: /dev/null
    std::string stderrPath;                       // empty: /dev/null
    int keepOpenFd = -1;                          // a descriptor the child must inherit (e.g. -displayfd)
};

struct ChildProcess {
    pid_t pid = -1;  // also the process group id
    bool reaped = false;
    ChildStatus status;

    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Throws std::runtime_error when fork/exec fails (exec failure shows as exit code 127).
    void start(const std::vector<std::string>& argv, const SpawnOptions& options);
    bool running();                                  // reaps without blocking when it has ended
    bool waitForExit(std::chrono::milliseconds timeout);  // false: still running at the deadline
    bool groupIsGone() const;                        // no process of its group exists any more
    // SIGTERM to the whole group, SIGKILL after `grace`, then reaps. Safe to call twice.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
};

}  // namespace e2e
