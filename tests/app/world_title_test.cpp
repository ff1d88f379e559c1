/*
 * Runs worldTitle over command lines filled in by hand, each pairing the paths given with the
 * documents they led to, and compares the whole title.
 */
#include "app/world_title.h"

#include <gtest/gtest.h>

TEST(WorldTitleTest, NamesTheWorldAfterWhatItWasOpenedOn) {
    struct Case {
        std::vector<std::string> given, documents;
        std::string title;
    };
    // One given path lends its last component, trailing slash or not; several give the count of
    // documents, so the two paths of the last case read as 3 files.
    const Case cases[] = {
        {{}, {}, "Orrelan World"},
        {{"/home/u/Pictures/holiday"}, {"/home/u/Pictures/holiday/a.jpg", "/home/u/Pictures/holiday/b.jpg"},
         "holiday \xe2\x80\x94 Orrelan World"},
        {{"/home/u/Pictures/holiday/"}, {"/home/u/Pictures/holiday/a.jpg"}, "holiday \xe2\x80\x94 Orrelan World"},
        {{"/home/u/a photo.jpg"}, {"/home/u/a photo.jpg"}, "a photo.jpg \xe2\x80\x94 Orrelan World"},
        {{"/home/u/\xe6\x97\xa5\xe6\x9c\xac"}, {"/home/u/\xe6\x97\xa5\xe6\x9c\xac/x.png"},
         "\xe6\x97\xa5\xe6\x9c\xac \xe2\x80\x94 Orrelan World"},
        {{"/a/x.jpg", "/b"}, {"/a/x.jpg", "/b/1.jpg", "/b/2.jpg"}, "3 files \xe2\x80\x94 Orrelan World"},
    };
    for (const Case& c : cases) {
        CommandLine commandLine;
        commandLine.givenPaths = c.given;
        commandLine.documentPaths = c.documents;
        EXPECT_EQ(worldTitle(commandLine), c.title);
    }
}
