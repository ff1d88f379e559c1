// The program's own command line: options, the start folder for relative paths, folders giving
// their images, and the arguments it cannot use, with the reason it says.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// A start folder with two images, a text file, a file named like an option, a folder of images
// and one without any, and a pipe.
struct StartFolder {
    std::string path;
    StartFolder() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-args-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
        for (const char* name : {"a.png", "b.JPG", "notes.txt", "--fresh", "pics/img10.png", "pics/img2.png",
                                 "pics/.hidden.png", "pics/notes.md", "empty/readme.txt"}) {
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
        {{"./a.png", "a.png"}, {"a.png", "a.png"}, false, ""},
        {{"notes.txt"}, {"notes.txt"}, false, ""},  // a file given by name is taken as it is
        {{"pics"}, {"pics/img2.png", "pics/img10.png"}, false, ""},
        {{"./pics/", "a.png"}, {"pics/img2.png", "pics/img10.png", "a.png"}, false, ""},
        {{"pics/../a.png"}, {"pics/../a.png"}, false, ""},
        {{"--", "--fresh"}, {"--fresh"}, false, ""},
        {{"--fresh", "--", "a.png"}, {"a.png"}, true, ""},
        {{"--frsh"}, {}, false, "unknown option \"--frsh\""},
        {{"a.png", "-x"}, {}, false, "unknown option \"-x\""},
        {{"a.png", "missing.png"}, {}, false, "no such file or folder: \"missing.png\""},
        {{""}, {}, false, "no such file or folder: \"\""},
        {{"empty"}, {}, false, "no image files in the folder \"empty\""},
        {{"pipe.png"}, {}, false, "not a file or folder: \"pipe.png\""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
        SCOPED_TRACE("arguments:" + shown);
        CommandLine line = parseCommandLine(c.arguments, start.path);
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
