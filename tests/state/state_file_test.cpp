#include "state/state_file.h"

#include <dlfcn.h>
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
#include <mutex>
#include <set>
#include <vector>

#include "run_folder.h"
#include "sample_arrangement.h"
#include "state/arrangement_json.h"
#include "state/state_writer.h"
#include "test_files.h"

// The write's calls to fsync and rename, interposed before the C library's
// and recorded while a test asks for them, with the paths they act on.
namespace calls {
std::mutex mutex;
bool recording = false;
std::vector<std::string> made;

std::string pathOf(int fd) {
    char target[4096];
    ssize_t length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "?";
}

void note(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    if (recording) made.push_back(call);
}
}  // namespace calls

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    calls::note("fsync " + calls::pathOf(fd));
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    calls::note(std::string("rename ") + from + " " + to);
    return real(from, to);
}

namespace {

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

// A power cut must find the old file or the new one whole: the new file is on
// the disk before it is renamed over the old one, and the folder after.
TEST(StateFileTest, FlushesTheNewFileBeforeTheRenameAndTheFolderAfter) {
    RunFolder folder;
    std::string path = folder.path + "/kept.json";
    files::writeFile(path, "old");
    {
        std::lock_guard<std::mutex> lock(calls::mutex);
        calls::made.clear();
        calls::recording = true;
    }
    FileWrite written = writeFileAtomically(path, "new");
    std::vector<std::string> made;
    {
        std::lock_guard<std::mutex> lock(calls::mutex);
        calls::recording = false;
        made.swap(calls::made);
    }
    ASSERT_TRUE(written.ok) << written.problem;
    ASSERT_EQ(made.size(), 3u) << ::testing::PrintToString(made);
    std::string temporary = made[0].substr(6);
    EXPECT_EQ(made[0].rfind("fsync " + path + ".new-", 0), 0u) << made[0];
    EXPECT_EQ(made[1], "rename " + temporary + " " + path);
    EXPECT_EQ(made[2], "fsync " + folder.path);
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

// A folder in the file's place: the rename fails, and the failure is said
// rather than a success, with nothing of the write left behind.
TEST(StateFileTest, AFailedRenameIsReportedAndLeavesNoNewFile) {
    RunFolder folder;
    std::string path = folder.path + "/kept.json";
    folder.makeDirectory("kept.json/inside");
    FileWrite failed = writeFileAtomically(path, "text");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.problem.rfind(path + ": ", 0), 0u) << failed.problem;
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"kept.json"}) << "a .new- file was left";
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
    std::string broken = good;
    broken.replace(broken.find("\"parent\": 3"), 11, "\"parent\": 5");  // one past the last document
    std::string newer = good;
    newer.replace(newer.find("\"version\": 1"), 12, "\"version\": 7");
    struct Case {
        const char* what;
        std::string bytes;
        const char* said;
    };
    for (const Case& c : {Case{"truncated", good.substr(0, good.size() - 40), "not JSON"},
                          Case{"garbage", std::string("\0\x01\xfe garbage", 11), "not JSON"},
                          Case{"broken structure", broken, "parent"}, Case{"newer version", newer, "newer"}}) {
        SCOPED_TRACE(c.what);
        RunFolder folder;
        std::string path = folder.path + "/kept.json";
        files::writeFile(path, c.bytes);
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

        files::writeFile(path, c.bytes);
        StateRead unmoved = readStateFile(path, fixedTime(), false);
        EXPECT_EQ(unmoved.status, StateReadStatus::Unreadable);
        EXPECT_EQ(unmoved.movedTo, "");
        EXPECT_EQ(files::readFile(path), c.bytes) << "left where it is when told so";
    }
}

// What stands in the state file's place and is no file of ours is named as
// what it is, and set aside as the damaged ones are.
TEST(StateFileTest, ReadsNoFifoFolderOrOversizedFile) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* said;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "it is not a plain file"},
        {"folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, "it is a folder"},
        {"oversized", [](const std::string& path) {
             files::writeFile(path, "{");
             ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kMaxStateFileBytes) + 1), 0);  // sparse
         }, "it is larger than 64 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFolder folder;
        std::string path = folder.path + "/kept.json";
        c.make(path);
        StateRead read = readStateFile(path, fixedTime());  // a FIFO would block forever if opened to wait
        EXPECT_EQ(read.status, StateReadStatus::Unreadable);
        EXPECT_EQ(read.problem, c.said);
        EXPECT_EQ(read.movedTo, path + ".unreadable-20261221-080000");
    }
}

// The largest file the writer makes is read back; one byte more is not
// written at all, and the last good file stays.
TEST(StateFileTest, TheLargestArrangementWrittenIsReadBack) {
    RunFolder folder;
    std::string path = folder.path + "/kept.json";
    Arrangement large;
    large.camera.y = 20;
    KeptDocument document;
    document.file = "/" + std::string(3000, 'p');  // few documents make many bytes
    std::size_t empty = arrangementToJson(large).size();
    large.documents.push_back(document);
    std::size_t perDocument = arrangementToJson(large).size() - empty + 2;
    large.documents.resize((kMaxStateFileBytes - empty) / perDocument - 1, document);
    // Filled to the last byte by one removed file of the right length.
    std::size_t withoutRemoved = arrangementToJson(large).size();
    large.removed["/r"] = 1;
    std::size_t overhead = arrangementToJson(large).size() - withoutRemoved - 2;
    auto removedOfLength = [&](std::size_t length) {
        large.removed.clear();
        large.removed["/" + std::string(length - 1, 'r')] = 1;
    };
    removedOfLength(kMaxStateFileBytes - withoutRemoved - overhead);
    ASSERT_EQ(arrangementToJson(large).size(), kMaxStateFileBytes);
    FileWrite written = writeArrangement(path, large);
    ASSERT_TRUE(written.ok) << written.problem;
    StateRead read = readStateFile(path, fixedTime());
    ASSERT_EQ(read.status, StateReadStatus::Read) << read.problem;
    EXPECT_TRUE(read.arrangement == large);

    std::string kept = files::readFile(path);
    removedOfLength(kMaxStateFileBytes - withoutRemoved - overhead + 1);
    FileWrite refused = writeArrangement(path, large);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.problem.find(path + ": it would be larger than 64 MiB"), std::string::npos) << refused.problem;
    EXPECT_TRUE(files::readFile(path) == kept) << "the last good file stays";
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"kept.json"});
}

// A value out of range is corrected in what is read; the file stays where it is.
TEST(StateFileTest, AFileWithAValueOutOfRangeIsReadNotSetAside) {
    RunFolder folder;
    std::string path = folder.path + "/kept.json";
    std::string text = arrangementToJson(sampleArrangement());
    text.replace(text.find("\"scale\": 4.5"), 12, "\"scale\": -4.5");
    files::writeFile(path, text);
    StateRead read = readStateFile(path, fixedTime());
    ASSERT_EQ(read.status, StateReadStatus::Read) << read.problem;
    EXPECT_EQ(read.corrected, std::vector<std::string>{"documents[1].scale"});
    EXPECT_EQ(namesIn(folder.path), std::set<std::string>{"kept.json"});
}

// Dotfile managers and synced folders keep the file elsewhere behind a link:
// it is read through the link, and written beside its target and renamed
// over it, so the link stays a link.
TEST(StateFileTest, AStateFileBehindALinkIsReadAndWrittenThroughIt) {
    RunFolder folder;
    folder.makeDirectory("synced");
    folder.makeDirectory("state");
    std::string target = folder.path + "/synced/kept.json";
    std::string path = folder.path + "/state/kept.json";
    files::writeFile(target, arrangementToJson(sampleArrangement()));
    ASSERT_EQ(symlink("../synced/kept.json", path.c_str()), 0);  // relative, as such links often are
    EXPECT_EQ(throughLinks(path), folder.path + "/state/../synced/kept.json");

    StateRead read = readStateFile(path, fixedTime());
    ASSERT_EQ(read.status, StateReadStatus::Read) << read.problem;
    Arrangement changed = sampleArrangement();
    changed.groundLit = false;
    FileWrite written = writeArrangement(path, changed);
    ASSERT_TRUE(written.ok) << written.problem;
    struct stat info;
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(files::readFile(target), arrangementToJson(changed));
    EXPECT_EQ(namesIn(folder.path + "/synced"), std::set<std::string>{"kept.json"});
    EXPECT_EQ(namesIn(folder.path + "/state"), std::set<std::string>{"kept.json"});

    // Set aside through the link too: the target keeps its folder.
    files::writeFile(target, "damaged");
    read = readStateFile(path, fixedTime());
    EXPECT_EQ(read.movedTo, folder.path + "/state/../synced/kept.json.unreadable-20261221-080000");
    EXPECT_EQ(files::readFile(folder.path + "/synced/kept.json.unreadable-20261221-080000"), "damaged");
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
