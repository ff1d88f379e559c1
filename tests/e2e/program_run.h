// One run of the program under test: a fresh copy of its run folder as working directory, its
// output captured to files, ended and cleaned up when the run is dropped. It does not talk X.
#pragma once

#include "child_process.h"

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

// What a finished (or timed-out and killed) run left behind.
struct ExitReport {
    bool timedOut = false;  // still running at the deadline, so killed; `status` then shows the kill
    ChildStatus status;
    std::string out;        // everything it wrote to standard output
    std::string err;        // everything it wrote to standard error
    bool exitedWith(int code) const { return !timedOut && status.exited && status.code == code; }
    std::string describe() const;  // status plus (the tail of) both outputs, for failure messages
};

struct ProgramRun {
    std::string tempRoot;       // removed by stop(); holds run/, state/, stdout.txt, stderr.txt
    std::string runFolder;      // the program's working directory
    std::string stdoutPath;
    std::string stderrPath;
    ChildProcess process;

    ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    ~ProgramRun();

    // Copies `sourceFolder` (empty string: an empty folder; symbolic links copied as links) into a fresh temporary directory and
    // starts `executable` there with DISPLAY=`displayName` and `environment` ("NAME=value"); the rest
    // of the environment is inherited (sanitizer options, LD_PRELOAD), except that XDG_STATE_HOME and
    // XDG_CACHE_HOME are private folders of the run unless `environment` names them: no run reads or
    // writes the user's kept arrangements or shared thumbnails. Throws std::runtime_error on failure.
    void start(const std::string& executable, const std::string& sourceFolder, const std::string& displayName,
               const std::vector<std::string>& arguments = {}, const std::vector<std::string>& environment = {});
    bool running();
    // Waits for the program to end by itself; on time-out kills its process group and says so.
    ExitReport waitForExit(std::chrono::milliseconds timeout);
    // Ends it now (if still running) and reports; for failure logs.
    ExitReport kill();
    // Processor time its threads have used so far (every thread, the GL driver's included), in seconds.
    double processorSeconds() const;
    std::string outputSoFar() const;  // standard output written up to now
    std::string errorsSoFar() const;
    bool leftNoProcess() const;       // its whole process group has gone
    // Ends the program if needed and removes the temporary directory. Safe to call twice.
    void stop();
};

}  // namespace e2e
