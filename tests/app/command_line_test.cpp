// The program's own command line: options, the start folder for relative paths, folders giving
// their images, and the arguments it cannot use, with the reason it says.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "app/kept_world.h"
#include "state/state_location.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// A start folder with two images, a text file, a file named like an option, a folder of images,
// one of a text file, one with nothing but a hidden file, and a pipe.
struct StartFolder {
    std::string path;
    StartFolder() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-args-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        for (const char* name : {"a.png", "b.JPG", "notes.txt", "--fresh", "pics/img10.png", "pics/img2.png",
                                 "pics/.hidden.png", "pics/notes.md", "empty/readme.txt", "bare/.hidden"}) {
            fs::create_directories(fs::path(path + "/" + name).parent_path());
            files::writeFile(path + "/" + name, "bytes");
        }
        fs::create_directories(path + "/pics/sub.png");
        mkfifo((path + "/pipe.png").c_str(), 0600);
    }
    ~StartFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> paths;  // relative to the start folder; absolute ones as they are
    bool fresh;
    std::string error;               // empty: understood
};

}  // namespace

TEST(CommandLineTest, ReadsOptionsAndPathsOrSaysWhyNot) {
    StartFolder start;
    const std::vector<Case> cases = {
        {{}, {}, false, ""},
        {{"--fresh"}, {}, true, ""},
        {{"a.png"}, {"a.png"}, false, ""},
        {{"b.JPG", "--fresh", "a.png"}, {"b.JPG", "a.png"}, true, ""},
        {{"./a.png", "a.png"}, {"a.png", "a.png"}, false, ""},  // named twice: two documents
        {{"pics/img2.png", "pics", "pics/img2.png"},  // named twice: two, at the first two places it takes
         {"pics/img2.png", "pics/img2.png", "pics/img10.png", "pics/notes.md", "pics/sub.png"}, false, ""},
        {{"pics", "pics/img10.png", "./pics"}, {"pics/img2.png", "pics/img10.png", "pics/notes.md", "pics/sub.png"}, false,
         ""},  // named once and held by folders: one document, at its first place
        {{"notes.txt"}, {"notes.txt"}, false, ""},  // a file given by name is taken as it is
        {{"pics"}, {"pics/img2.png", "pics/img10.png", "pics/notes.md", "pics/sub.png"}, false, ""},  // files, then folders
        {{"./pics/", "a.png"}, {"pics/img2.png", "pics/img10.png", "pics/notes.md", "pics/sub.png", "a.png"}, false, ""},
        {{"pics/../a.png"}, {"a.png"}, false, ""},
        {{"--", "--fresh"}, {"--fresh"}, false, ""},
        {{"--fresh", "--", "a.png"}, {"a.png"}, true, ""},
        {{"--frsh"}, {}, false, "unknown option \"--frsh\""},
        {{"a.png", "-x"}, {}, false, "unknown option \"-x\""},
        {{"a.png", "missing.png"}, {}, false, "no such file or folder: \"missing.png\""},
        {{""}, {}, false, "no such file or folder: \"\""},
        {{"empty"}, {"empty/readme.txt"}, false, ""},  // every kind of file
        {{"bare"}, {}, false, "no files in the folder \"bare\""},
        {{"bare", "a.png", "bare"}, {"a.png"}, false, ""},  // nothing to show there, but elsewhere
        {{"pipe.png"}, {}, false, "not a file or folder: \"pipe.png\""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
        SCOPED_TRACE("arguments:" + shown);
        CommandLine line = parseCommandLine(c.arguments, fs::canonical(start.path).string());
        EXPECT_EQ(line.error, c.error);
        std::vector<std::string> expected;
        for (const std::string& path : c.paths) expected.push_back(start.path + "/" + path);
        EXPECT_EQ(line.documentPaths, expected);
        EXPECT_EQ(line.fresh, c.fresh);
    }
    // The arguments themselves, not the images of a folder, name the kept arrangement: a new image in
    // the folder must not make it another one.
    EXPECT_EQ(parseCommandLine({"./pics/", "--fresh", "a.png"}, start.path).givenPaths,
              (std::vector<std::string>{start.path + "/pics", start.path + "/a.png"}));
    EXPECT_TRUE(parseCommandLine({"pics", "missing.png"}, start.path).givenPaths.empty());
    // Absolute paths stand for themselves, whatever the start folder.
    EXPECT_EQ(parseCommandLine({start.path + "/a.png"}, "/nowhere").documentPaths,
              std::vector<std::string>{start.path + "/a.png"});
}

TEST(CommandLineTest, TheStartFolderIsTheLaunchersAndIsNotPassedOn) {
    setenv(kStartFolderVariable, "/some/folder", 1);
    EXPECT_EQ(takeStartFolder(), "/some/folder");
    EXPECT_EQ(std::getenv(kStartFolderVariable), nullptr);
    EXPECT_EQ(takeStartFolder(), fs::current_path().string());
}

namespace {

// Folders to spell in every way: photos/ with three images (one of them also reachable through a
// link inside it), a link to photos/, and two other folders both called "photos".
struct SpelledFolders {
    std::string path;  // canonical
    SpelledFolders() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-spelled-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = fs::canonical(pattern).string();
        for (const char* name : {"photos/p1.png", "photos/p2.png", "photos/p10.png", "a/photos/x.png",
                                 "b/photos/x.png"}) {
            fs::create_directories(fs::path(path + "/" + name).parent_path());
            files::writeFile(path + "/" + name, "bytes");
        }
        fs::create_directory_symlink("photos", path + "/link");
        fs::create_symlink("p1.png", path + "/photos/same-as-p1.png");
    }
    ~SpelledFolders() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

// Every spelling of one folder gives the same files, each once, and names the one arrangement;
// another folder of the same last name names another.
TEST(CommandLineTest, TheSameFolderByAnySpellingIsOneWorld) {
    SpelledFolders folders;
    const std::string& root = folders.path;
    const std::vector<std::string> documents = {root + "/photos/p1.png", root + "/photos/p2.png",
                                                root + "/photos/p10.png"};
    const std::string arrangement = stateFileName({root + "/photos"});
    struct Case {
        std::vector<std::string> arguments;
        std::string startFolder;
    };
    const std::vector<Case> cases = {
        {{root + "/photos"}, "/"},
        {{"photos"}, root},
        {{"../photos"}, root + "/a"},
        {{"a/../photos"}, root},
        {{"photos/"}, root},
        {{"photos//"}, root},
        {{"." + root + "//photos"}, "/"},
        {{"link"}, root},
        {{"link/"}, root},
        {{"photos", "link"}, root},  // both spellings together: still one set of files
        {{"photos", "photos/p1.png"}, root},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
        SCOPED_TRACE("from " + c.startFolder + ":" + shown);
        CommandLine line = parseCommandLine(c.arguments, c.startFolder);
        ASSERT_EQ(line.error, "");
        EXPECT_EQ(line.documentPaths, documents) << "a link to p1.png in the folder is p1.png";
        EXPECT_EQ(stateFileName(line.givenPaths), arrangement) << "a file the folder holds names nothing more";
    }
    // A file named before its folder keeps the first place it took.
    EXPECT_EQ(parseCommandLine({"photos/p10.png", "link"}, root).documentPaths,
              (std::vector<std::string>{root + "/photos/p10.png", root + "/photos/p1.png", root + "/photos/p2.png"}));
    std::set<std::string> names = {arrangement, stateFileName(parseCommandLine({"a/photos"}, root).givenPaths),
                                   stateFileName(parseCommandLine({"b/photos"}, root).givenPaths)};
    names.insert(stateFileName(parseCommandLine({"photos/p1.png"}, root).givenPaths));
    names.insert(stateFileName(parseCommandLine({"a/photos", "photos/p1.png"}, root).givenPaths));
    EXPECT_EQ(names.size(), 5u) << "folders of the same last name are different worlds, a file alone another";
    EXPECT_EQ(parseCommandLine({"link/../photos/p1.png"}, root).error, "") << "a link's \"..\" is its target's";
}

// A state file named by the paths as an earlier version spelled them is found and takes the
// canonical name; one of the canonical name is never replaced by it.
TEST(CommandLineTest, AnArrangementKeptUnderAnotherSpellingIsFoundOnce) {
    SpelledFolders folders;
    std::string stateHome = folders.path + "/state";
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    std::string folder = stateHome + "/orrelan-world";
    fs::create_directories(folder);
    CommandLine line = parseCommandLine({"link/"}, folders.path);
    ASSERT_EQ(line.spelledPaths, std::vector<std::string>{folders.path + "/link"});
    std::string spelled = folder + "/" + stateFileName(line.spelledPaths);
    std::string canonical = folder + "/" + stateFileName(line.givenPaths);
    ASSERT_NE(spelled, canonical);
    files::writeFile(spelled, "kept under the link");
    {
        KeptWorld kept;
        kept.open(line.givenPaths, line.spelledPaths, false);
        EXPECT_EQ(kept.statePath, canonical);
    }
    EXPECT_EQ(files::readFile(canonical), "kept under the link");
    EXPECT_FALSE(fs::exists(spelled)) << "read once, then only under the canonical name";

    files::writeFile(spelled, "an older copy");
    {
        KeptWorld kept;
        kept.open(line.givenPaths, line.spelledPaths, false);
    }
    EXPECT_EQ(files::readFile(canonical), "kept under the link") << "the canonical file is never replaced";
    unsetenv("XDG_STATE_HOME");
}

// A given folder's folders, one level down, each its own document and then its documents, to be
// a collection; deeper folders are documents of theirs, hidden ones left out.
TEST(CommandLineTest, AFoldersFoldersComeAfterItsFilesWithTheirOwn) {
    SpelledFolders folders;
    const std::string photos = folders.path + "/photos";
    for (const char* name : {"trip/10.png", "trip/2.png", "trip/deeper/x.png", "trip/.hidden/y.png", "trip/notes.txt",
                             ".hidden/z.png", "empty/"}) {
        fs::create_directories(fs::path(photos + "/" + name).parent_path());
        if (name[std::strlen(name) - 1] != '/') files::writeFile(photos + "/" + name, "bytes");
    }
    CommandLine line = parseCommandLine({"photos", "photos/trip/2.png"}, folders.path);
    ASSERT_EQ(line.error, "");
    std::vector<std::string> expected;
    for (const char* name : {"p1.png", "p2.png", "p10.png", "empty", "trip", "trip/2.png", "trip/10.png", "trip/deeper",
                             "trip/notes.txt"})
        expected.push_back(photos + "/" + name);
    EXPECT_EQ(line.documentPaths, expected);
    ASSERT_EQ(line.subFolders.size(), 2u);
    EXPECT_EQ(line.subFolders[0].folder, photos + "/empty");
    EXPECT_TRUE(line.subFolders[0].files.empty());
    EXPECT_EQ(line.subFolders[1].folder, photos + "/trip");
    EXPECT_EQ(line.subFolders[1].files, (std::vector<std::string>{photos + "/trip/2.png", photos + "/trip/10.png",
                                                                  photos + "/trip/deeper", photos + "/trip/notes.txt"}));
    EXPECT_EQ(line.givenPaths, std::vector<std::string>{photos}) << "a file of a folder inside names nothing more";
    // A folder of folders alone still has something to show.
    EXPECT_EQ(parseCommandLine({"photos/trip/deeper/.."}, folders.path).error, "");
    fs::create_directories(folders.path + "/bare/.hidden");
    EXPECT_EQ(parseCommandLine({"bare"}, folders.path).error, "no files in the folder \"bare\"");
}
