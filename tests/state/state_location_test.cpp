/*
 * Tests how a state folder is chosen from two strings passed in by the caller, how text is hashed
 * to 64 bits, and how a set of paths becomes one JSON file name. The folder and name tests run
 * through tables of cases that pair an input with its expected text, and a failure prints that
 * input. The uniqueness test instead compares generated names with each other, so it fixes no
 * exact name.
 */
#include "state/state_location.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(StateLocationTest, FollowsTheStateHomeOnlyWhenItIsAbsolute) {
    struct Case {
        const char* stateHome;
        const char* home;
        const char* folder;
    };
    // An unset, empty or relative state home falls back to .local/state under the home folder.
    // When the home is unusable too, the result is empty, never a relative path.
    for (const Case& c : {Case{"/x/state", "/home/u", "/x/state/orrelan-world"},
                          Case{nullptr, "/home/u", "/home/u/.local/state/orrelan-world"},
                          Case{"", "/home/u", "/home/u/.local/state/orrelan-world"},
                          Case{"relative/state", "/home/u", "/home/u/.local/state/orrelan-world"},
                          Case{nullptr, nullptr, ""}, Case{nullptr, "relative", ""}})
        EXPECT_EQ(stateFolder(c.stateHome, c.home), c.folder)
            << (c.stateHome ? c.stateHome : "(unset)") << ", " << (c.home ? c.home : "(unset)");
}

TEST(StateLocationTest, HashesAsPublishedFnv1a) {
    EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
}

TEST(StateLocationTest, NamesOneFilePerSetOfPaths) {
    std::string folder = stateFileName({"/home/u/Pictures"});
    EXPECT_EQ(folder, stateFileName({"/home/u/Pictures"})) << "the same folder finds the same file";
    EXPECT_EQ(stateFileName({"/a/x.jpg", "/b/y.jpg"}), stateFileName({"/b/y.jpg", "/a/x.jpg", "/a/x.jpg"}))
        << "a set: order and repeats do not matter";
    // The set drops equal names, so five survivors prove that letter case, an added path, another
    // parent folder and a trailing slash each change the name.
    std::set<std::string> names = {folder,
                                   stateFileName({"/home/u/pictures"}),
                                   stateFileName({"/home/u/Pictures", "/home/u/more"}),
                                   stateFileName({"/home/v/Pictures"}),
                                   stateFileName({"/home/u/Pictures/"})};
    EXPECT_EQ(names.size(), 5u) << "every other set names another file";
}

TEST(StateLocationTest, MakesASafeReadableName) {
    struct Case {
        std::string path;
        std::string stem;
    };
    // The stem comes from the last path component: a trailing slash and a leading dot are dropped,
    // unusual characters become one underscore each, a hyphen stays, and 100 letters are cut to
    // 40.
    for (const Case& c : {Case{"/home/u/Pictures", "Pictures-"}, Case{"/home/u/My Holiday/", "My_Holiday-"},
                          Case{"/", "root-"}, Case{"/home/u/.hidden", "hidden-"}, Case{"/x/..", "root-"},
                          Case{"/x/$(rm -rf ~);`x`", "__rm_-rf_____x_-"},
                          Case{"/x/" + std::string(100, 'n'), std::string(40, 'n') + "-"}}) {
        std::string name = stateFileName({c.path});
        EXPECT_EQ(name.substr(0, c.stem.size()), c.stem) << c.path;
        // Sixteen characters stand between the stem's hyphen and ".json", however long the path:
        // "Pictures-" gives 9 + 16 + 5 = 30.
        EXPECT_EQ(name.size(), c.stem.size() + 16 + 5) << name;
        EXPECT_EQ(name.substr(name.size() - 5), ".json");
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
    }
}

}  // namespace
