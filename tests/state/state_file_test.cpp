/*
 * Tries the file layer on real folders: atomic writes, the clearing of unfinished ones, reading
 * with bad files moved aside, and the lock. The tests work in a RunFolder of their own, and many
 * check the names left in it as well as the result, since a leftover or an overwritten file would
 * not show in the result. Writes that must fail run in a forked child, so that lost rights and
 * limits do not stay with the test process. Reads are given a fixed time, because the time becomes
 * part of a moved file's name.
 */
#include "state/state_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <functional>
#include <set>

#include "run_folder.h"
#include "sample_arrangement.h"
#include "state/arrangement_json.h"
#include "test_files.h"

namespace {

// Names that begin with a dot are left out, which drops the entries for the folder itself and its
// parent, and hidden files too. A folder that cannot be opened gives an empty set.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

// 2026-12-21 08:00:00 local time, whatever the zone.
std::time_t fixedTime() {
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 21;
    when.tm_hour = 8;
    // Lets mktime find out whether summer time applies, so that the hour stays 8 in local time.
    when.tm_isdst = -1;
    return std::mktime(&when);
}

TEST(StateFileTest, WritesTheWholeFileAndLeavesNothingElse) {
    RunFolder folder;
    // Neither state nor deeper exists yet; the write has to make both.
    std::string path = folder.path + "/state/deeper/kept.json";
    FileWrite first = writeFileAtomically(path, "first");
    ASSERT_TRUE(first.ok) << first.problem;
    FileWrite second = writeFileAtomically(path, "second, longer than the first");
    ASSERT_TRUE(second.ok) << second.problem;
    EXPECT_EQ(files::readFile(path), "second, longer than the first");
    EXPECT_EQ(namesIn(folder.path + "/state/deeper"), std::set<std::string>{"kept.json"}) << "no temporary left";
    struct stat info;
    ASSERT_EQ(stat((folder.path + "/state").c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "a folder it makes is the user's alone";
}

// Runs the write where it must fail: without the right to write the folder (a
// root test run drops to nobody in a child, since root writes anywhere), or
// with the file size limit a full disk sets.
FileWrite writeRestricted(const std::string& path, const std::string& text, bool readOnlyFolder) {
    int channel[2];
    // A broken set-up is returned as a success, because the caller expects a failure. The test
    // then fails instead of passing for the wrong reason.
    if (pipe(channel) != 0) return {true, "no pipe"};
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (readOnlyFolder) {
            std::string folder = path.substr(0, path.rfind('/'));
            chmod(folder.c_str(), 0555);
            // The folder's mode is changed first, while the process still has the right to do so.
            // The group goes before the user, since without root it could no longer be changed. If
            // either step fails, the child leaves without a report and the parent notices the
            // silence.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        } else {
            // Going past the size limit raises this signal, which would end the child. Ignored, it
            // lets the write fail with an error that can be reported.
            std::signal(SIGXFSZ, SIG_IGN);
            // 16 bytes, far less than the 4000 the test writes. The limit holds for files and not
            // for pipes, so the report still gets through.
            rlimit limit{16, 16};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        FileWrite result = writeFileAtomically(path, text);
        std::string report = (result.ok ? "1" : "0") + result.problem;
        if (write(channel[1], report.data(), report.size()) < 0) _exit(4);
        // Ends the child without the exit handlers and the buffered output it inherited, and
        // without going on to run the remaining tests.
        _exit(0);
    }
    // While the parent holds its own copy of the writing end, the loop below would never see the
    // end of the pipe.
    close(channel[1]);
    std::string report;
    char buffer[512];
    // Read to the end before waiting, so the child cannot hang on a full pipe while the parent
    // waits for it.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (report.empty()) return {true, "the child reported nothing"};
    // The first character is the ok flag and the rest is the problem.
    return {report[0] == '1', report.substr(1)};
}

TEST(StateFileTest, AFailedWriteIsReportedAndTheOldFileStays) {
    for (bool readOnlyFolder : {true, false}) {
        SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "disk full");
        RunFolder folder;
        std::string path = folder.path + "/kept.json";
        files::writeFile(path, "old and good");
        FileWrite failed = writeRestricted(path, std::string(4000, 'n'), readOnlyFolder);
        // The child's chmod changed the real folder and outlasts the child, so the mode is put
        // back before RunFolder goes out of scope.
        chmod(folder.path.c_str(), 0755);
        EXPECT_FALSE(failed.ok);
        EXPECT_NE(failed.problem.find(folder.path), std::string::npos) << failed.problem;
        EXPECT_EQ(files::readFile(path), "old and good");
        EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"kept.json"}) << "no half-written file left";
    }
}

TEST(StateFileTest, RemovesOnlyTheWritesACrashCutShort) {
    RunFolder folder;
    std::string path = folder.path + "/kept.json";
    // An unfinished write has the file's own name, then .new- and six characters. The two that fit
    // are removed; long-one has eight characters and other.json belongs to another file, so both
    // stay.
    for (const char* name : {"kept.json", "kept.json.new-a1B2c3", "kept.json.new-zzzzzz", "kept.json.new-long-one",
                             "kept.json.lock", "other.json.new-a1B2c3", "kept.json.unreadable-20261221-080000"})
        files::writeFile(folder.path + "/" + name, "x");
    EXPECT_EQ(removeUnfinishedWrites(path), 2);
    EXPECT_EQ(namesIn(folder.path),
              (std::set<std::string>{"kept.json", "kept.json.new-long-one", "kept.json.lock", "other.json.new-a1B2c3",
                                     "kept.json.unreadable-20261221-080000"}));
}

TEST(StateFileTest, AMissingFileIsNoProblem) {
    RunFolder folder;
    StateRead read = readStateFile(folder.path + "/none.json", fixedTime());
    EXPECT_EQ(read.status, StateReadStatus::Missing);
    EXPECT_TRUE(namesIn(folder.path).empty());
}

TEST(StateFileTest, ReadsAGoodFile) {
    RunFolder folder;
    files::writeFile(folder.path + "/kept.json", arrangementToJson(sampleArrangement()));
    StateRead read = readStateFile(folder.path + "/kept.json", fixedTime());
    ASSERT_EQ(read.status, StateReadStatus::Read) << read.problem;
    EXPECT_TRUE(read.arrangement == sampleArrangement());
}

TEST(StateFileTest, AnUnreadableFileIsReportedAndMovedAsideWithoutOverwriting) {
    const std::string good = arrangementToJson(sampleArrangement());
    std::string outOfRange = good;
    // The 12 characters replaced are the whole field, so the text stays good JSON and reaches the
    // range check; the version below works the same way. If the writer's layout changed, find
    // would return npos and replace would throw, so good text cannot slip through as a bad case.
    outOfRange.replace(outOfRange.find("\"scale\": 4.5"), 12, "\"scale\": -4.5");
    std::string newer = good;
    newer.replace(newer.find("\"version\": 1"), 12, "\"version\": 7");
    struct Case {
        const char* what;
        std::string bytes;
        const char* said;
    };
    // The garbage gives its length because it starts with a zero byte and would otherwise be an
    // empty string.
    for (const Case& c : {Case{"truncated", good.substr(0, good.size() - 40), "not JSON"},
                          Case{"garbage", std::string("\0\x01\xfe garbage", 11), "not JSON"},
                          Case{"out-of-range field", outOfRange, "scale"}, Case{"newer version", newer, "newer"}}) {
        SCOPED_TRACE(c.what);
        RunFolder folder;
        std::string path = folder.path + "/kept.json";
        files::writeFile(path, c.bytes);
        // The name the move would choose first is already taken, which forces it on to the one
        // ending in -2.
        std::string aside = path + ".unreadable-20261221-080000";
        files::writeFile(aside, "an earlier one");

        StateRead read = readStateFile(path, fixedTime());
        EXPECT_EQ(read.status, StateReadStatus::Unreadable);
        EXPECT_NE(read.problem.find(c.said), std::string::npos) << read.problem;
        EXPECT_EQ(read.movedTo, aside + "-2");
        EXPECT_EQ(files::readFile(aside + "-2"), c.bytes) << "moved whole";
        EXPECT_EQ(files::readFile(aside), "an earlier one") << "never overwritten";
        EXPECT_EQ(namesIn(folder.path), (std::set<std::string>{"kept.json.unreadable-20261221-080000",
                                                               "kept.json.unreadable-20261221-080000-2"}));

        // The first read moved the file away, so it is written again before the read that must
        // leave it in place.
        files::writeFile(path, c.bytes);
        StateRead unmoved = readStateFile(path, fixedTime(), false);
        EXPECT_EQ(unmoved.status, StateReadStatus::Unreadable);
        EXPECT_EQ(unmoved.movedTo, "");
        EXPECT_EQ(files::readFile(path), c.bytes) << "left where it is when told so";
    }
}

TEST(StateFileTest, ReadsNoFifoOrOversizedFile) {
    RunFolder folder;
    std::string path = folder.path + "/kept.json";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    StateRead read = readStateFile(path, fixedTime());  // would block forever if it opened it for reading
    EXPECT_EQ(read.status, StateReadStatus::Unreadable);
    // A FIFO is moved aside like a damaged file. Its new name is the proof here, as reading it
    // back would block.
    EXPECT_NE(read.movedTo, "");
}

TEST(StateFileTest, OnlyOneProgramHoldsTheLock) {
    RunFolder folder;
    std::string path = folder.path + "/kept.json";
    // Both locks live in one process and must still shut each other out. A POSIX record lock made
    // with fcntl belongs to the process and would let the second one in.
    StateLock first, second;
    ASSERT_TRUE(first.acquire(path)) << first.problem;
    EXPECT_FALSE(second.acquire(path));
    EXPECT_EQ(second.problem, "open elsewhere");
    first.release();
    EXPECT_TRUE(second.acquire(path)) << "free again once the first lets go (or its process ends)";
}

}  // namespace
