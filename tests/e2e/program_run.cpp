/*
 * Runs a program in a throwaway directory and reports how it ended and what it wrote. A start
 * builds the directory, fills the working folder and spawns the child with its output sent to two
 * files, which the reports read back. The directory's path doubles as the mark of a run not yet
 * cleaned up: stopping deletes the directory and clears the path, and only then is another start
 * accepted.
 */
#include "program_run.h"

#include "test_files.h"
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace e2e {

namespace {

// Keeps the end of a long text: 4001 bytes become "[...]" and the last 4000. The cut counts bytes,
// so it may split a multibyte character.
std::string tail(const std::string& text, size_t limit = 4000) {
    return text.size() <= limit ? text : "[...]" + text.substr(text.size() - limit);
}

std::string makeTempRoot() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orrelan-e2e-XXXXXX";
    // mkdtemp replaces the X's in place, so afterwards the pattern is the new directory's name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    return pattern;
}

}  // namespace

std::string ExitReport::describe() const {
    std::string text = timedOut ? "was still running and had to be killed (" + status.describe() + ")"
                                : status.describe();
    return text + "\n--- stdout ---\n" + tail(out) + "\n--- stderr ---\n" + tail(err);
}

ProgramRun::~ProgramRun() { stop(); }

void ProgramRun::start(const std::string& executable, const std::string& sourceFolder,
                       const std::string& displayName, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment) {
    if (!tempRoot.empty()) throw std::runtime_error("ProgramRun::start before stop() of the last run");
    if (!fs::is_regular_file(executable)) throw std::runtime_error("no program at " + executable);
    // Set before the copying and spawning, so that if either throws, stop() or the destructor
    // still finds the directory to remove.
    tempRoot = makeTempRoot();
    runFolder = tempRoot + "/run";
    stdoutPath = tempRoot + "/stdout.txt";
    stderrPath = tempRoot + "/stderr.txt";
    if (sourceFolder.empty()) {
        fs::create_directory(runFolder);
    } else {
        if (!fs::is_directory(sourceFolder)) throw std::runtime_error("no run folder at " + sourceFolder);
        // Links stay links, so a run folder may point at a FIFO, which cannot be copied.
        fs::copy(sourceFolder, runFolder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    // Made absolute here because the child gets another working directory, where a relative path
    // could miss.
    std::vector<std::string> argv = {fs::absolute(executable).string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    SpawnOptions options;
    options.workingDirectory = runFolder;
    options.setEnvironment = environment;
    options.setEnvironment.push_back("DISPLAY=" + displayName);
    // Matches only at the start of an entry: "MY_XDG_STATE_HOME=/x" does not count, while
    // "XDG_STATE_HOME=" with no value does.
    bool ownStateHome = std::any_of(environment.begin(), environment.end(),
                                    [](const std::string& entry) { return entry.rfind("XDG_STATE_HOME=", 0) == 0; });
    if (!ownStateHome) options.setEnvironment.push_back("XDG_STATE_HOME=" + tempRoot + "/state");
    // The shared thumbnails it writes stay in the run's own cache unless a test names one.
    bool ownCacheHome = std::any_of(environment.begin(), environment.end(),
                                    [](const std::string& entry) { return entry.rfind("XDG_CACHE_HOME=", 0) == 0; });
    if (!ownCacheHome) options.setEnvironment.push_back("XDG_CACHE_HOME=" + tempRoot + "/cache");
    options.stdoutPath = stdoutPath;
    options.stderrPath = stderrPath;
    process.start(argv, options);
}

bool ProgramRun::running() { return process.running(); }

ExitReport ProgramRun::waitForExit(std::chrono::milliseconds timeout) {
    ExitReport report;
    if (!process.waitForExit(timeout)) {
        report.timedOut = true;
        process.stop(std::chrono::seconds(2));
    }
    // Status and outputs are read after the stop, so on a time-out they include the kill.
    report.status = process.status;
    report.out = outputSoFar();
    report.err = errorsSoFar();
    return report;
}

ExitReport ProgramRun::kill() {
    ExitReport report;
    // Asked before stopping, since afterwards it could not tell whether the program had still been
    // running.
    report.timedOut = process.running();
    process.stop(std::chrono::seconds(2));
    report.status = process.status;
    report.out = outputSoFar();
    report.err = errorsSoFar();
    return report;
}

std::string ProgramRun::outputSoFar() const { return stdoutPath.empty() ? "" : files::readFile(stdoutPath); }

std::string ProgramRun::errorsSoFar() const { return stderrPath.empty() ? "" : files::readFile(stderrPath); }

bool ProgramRun::leftNoProcess() const { return process.groupIsGone(); }

// The process is stopped before its directory goes, as it works and writes there. Removal errors
// are swallowed because the destructor comes through here too.
void ProgramRun::stop() {
    process.stop(std::chrono::seconds(2));
    if (!tempRoot.empty()) {
        std::error_code ignored;
        fs::remove_all(tempRoot, ignored);
    }
    tempRoot.clear();
}

// Each thread's run time in nanoseconds is the first field of its schedstat.
double ProgramRun::processorSeconds() const {
    double seconds = 0;
    std::error_code error;
    std::string tasks = "/proc/" + std::to_string(process.pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        std::uint64_t nanoseconds = 0;
        // A thread that ends after being listed fails this read and adds nothing; 2500000000 adds
        // 2.5 seconds.
        if (schedstat >> nanoseconds) seconds += nanoseconds * 1e-9;
    }
    return seconds;
}

}  // namespace e2e
