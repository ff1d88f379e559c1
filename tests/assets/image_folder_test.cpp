// The files of a folder: which names count as images, natural name order, and what a folder
// listing leaves out.
#include "assets/image_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "test_files.h"

namespace fs = std::filesystem;

// The name alone decides, as no such file exists here. What follows the last dot counts, as "my
// photo.final.png" shows.
TEST(ImageFolderTest, ImageExtensionsAreTheDecodersOnesInAnyCase) {
    for (const char* name : {"a.jpg", "A.JPEG", "b.Png", "c.tif", "c.TIFF", "d.gif", "e.bmp", "f.tga", "g.pnm",
                             "h.ppm", "i.jpe", "my photo.final.png"})
        EXPECT_TRUE(hasImageExtension(name)) << name;
    // "png" has no dot, "archive.png.gz" ends in something else, and "a.png~" has one character
    // too many: the ending must match whole.
    for (const char* name : {"notes.txt", "png", "archive.png.gz", "noextension", "a.png~", "a.svg"})
        EXPECT_FALSE(hasImageExtension(name)) << name;
}

TEST(ImageFolderTest, NaturalOrderComparesNumbersByValueAndLettersWithoutCase) {
    struct Pair {
        const char* first;
        const char* second;
    };
    // Each pair in order: `first` comes strictly before `second`.
    const Pair pairs[] = {
        {"img2.png", "img10.png"},
        {"img9", "img10"},
        {"img02.png", "img2.png"},  // the same number: byte order decides, zeros first
        {"img2.png", "img03.png"},
        {"a.png", "B.png"},
        {"B.png", "c.png"},
        {"B.png", "b.png"},  // equal but for case: byte order, upper case first
        {"file", "file1"},
        {"file.png", "file1.png"},
        {"x9y", "x10a"},
        {"IMG_0001.jpg", "img_2.jpg"},
        {"n99999999999999999999", "n100000000000000000000"},  // beyond any integer type
        {"1", "a"},
        {"chapter 2 part 10", "chapter 10 part 2"},
    };
    // Each pair is asked both ways round, since a comparison that said true to both would not be
    // an order that std::sort can work with.
    for (const Pair& p : pairs) {
        EXPECT_TRUE(naturalLess(p.first, p.second)) << p.first << " < " << p.second;
        EXPECT_FALSE(naturalLess(p.second, p.first)) << p.second << " < " << p.first;
    }
    // A name is not less than itself, which a strict order also needs.
    EXPECT_FALSE(naturalLess("same.png", "same.png"));
}

TEST(ImageFolderTest, AFolderGivesItsFilesAndFoldersInNaturalOrderWithoutHiddenOnesOrPipes) {
    // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "orrelan-folder-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    std::string folder = pattern;
    for (const char* name : {"img10.png", "img2.JPG", "Img1.jpeg", ".hidden.png", "notes.txt", "sub/inner.png"}) {
        // Makes "sub" for the inner file, which must not be listed, as the listing does not go
        // down into folders.
        fs::create_directories(fs::path(folder + "/" + name).parent_path());
        files::writeFile(folder + "/" + name, "bytes");
    }
    // A folder named like an image belongs among the folders, not the paths.
    fs::create_directories(folder + "/folder.png");
    fs::create_directories(folder + "/.hidden-folder");
    fs::create_directory_symlink(folder + "/sub", folder + "/Link to sub");
    // Opening a pipe for reading blocks until something writes to it, so its image name must not
    // bring it into the paths.
    mkfifo((folder + "/pipe.png").c_str(), 0600);
    fs::create_symlink(folder + "/img10.png", folder + "/link3.png");
    // The target does not exist, so this link must show up neither as a file nor as a folder, and
    // without an error.
    fs::create_symlink(folder + "/gone.png", folder + "/broken-link.png");

    FolderListing found = listFolder(folder);
    EXPECT_EQ(found.error, "");
    std::vector<std::string> expected;
    // notes.txt is expected too: the listing does not pick out images.
    for (const char* name : {"Img1.jpeg", "img2.JPG", "img10.png", "link3.png", "notes.txt"})
        expected.push_back(folder + "/" + name);
    EXPECT_EQ(found.paths, expected);
    EXPECT_EQ(found.folders, (std::vector<std::string>{folder + "/folder.png", folder + "/Link to sub", folder + "/sub"}))
        << "folders, by link too, in natural order; hidden ones left out";

    FolderListing missing = listFolder(folder + "/none");
    EXPECT_NE(missing.error, "");
    EXPECT_TRUE(missing.paths.empty());
    fs::remove_all(folder);
}
