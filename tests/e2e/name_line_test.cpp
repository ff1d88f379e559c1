// The name line shows the selected document's whole file name in the desktop's fonts: a name too
// long for the screen shortened in the middle with its extension kept, names in Japanese, Greek
// and Cyrillic in their own letters, and a character no font has as a box, on a narrow and a
// wide screen.
#include "world_scenario.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace e2e;

namespace fs = std::filesystem;

namespace {

struct ScreenSize {
    int width, height;
};

// 219 characters: longer than either screen's line holds.
const std::string kLongName =
    "A holiday photograph from the summer of two thousand and twenty-three, taken on the beach at sunset "
    "with the whole family standing in a row, everyone smiling, the dog running off to the left, all under a "
    "clear sky.png";

const std::vector<std::string> kNames = {kLongName, u8"日本の海 2023.png", u8"Ωμέγα θάλασσα.png",
                                         u8"Привет мир.png", "a\xcd\xb8z.png"};  // U+0378: no font has it
enum NameIndex { Long, Japanese, Greek, Cyrillic, NoFont };

struct NameLine : WorldScenario, ::testing::WithParamInterface<ScreenSize> {
    std::string folder;

    NameLine() {
        galleryCount = static_cast<int>(kNames.size());  // the documents stand as a gallery
        displayWidth = GetParam().width;
        displayHeight = GetParam().height;
        std::string pattern = (fs::temp_directory_path() / "orrelan-names-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        Image page;
        page.width = page.height = 64;
        page.pixels.assign(64 * 64, Rgb{230, 230, 230});  // a page: the selection tints it red
        for (const std::string& name : kNames) {
            std::string error;
            if (!saveImage(page, folder + "/" + name, ImageFormat::Png, &error)) throw std::runtime_error(error);
        }
    }
    ~NameLine() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Out of the way of a line as wide as the screen.
    void restPointer() const { input.moveTo(screenWidth() - 20, screenHeight() - 60); }

    bool select(int index) {
        ScreenPoint at = startDocumentAt(index);
        input.click(at.x, at.y);
        restPointer();
        return waitUntilShown([&](const Image& screen) { return showsSelected(screen, startDocumentBox(index)); });
    }
};

}  // namespace

TEST_P(NameLine, ShowsEveryNameWholeOrShortenedInTheMiddleInLettersOfItsOwnScript) {
    std::vector<std::string> paths;
    for (const std::string& name : kNames) paths.push_back(folder + "/" + name);
    ASSERT_TRUE(launchFullScreen(RunFolder::GeneratedWorld, paths));
    ASSERT_TRUE(waitForScene(&shown));
    restPointer();
    ASSERT_TRUE(waitForObjectCount(1 + static_cast<int>(kNames.size()))) << seen();

    ASSERT_TRUE(select(Long));
    std::string drawn;
    int mismatches = -1;
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return (mismatches = desktopLineMismatches(screen, 1, "File: " + kLongName, &drawn)) == 0;
    })) << "no shortened name line (" << mismatches << " pixels amiss): " << drawn;
    EXPECT_NE(drawn, "File: " + kLongName) << "the whole name cannot fit " << screenWidth() << " pixels";
    EXPECT_NE(drawn.find(u8"…"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.compare(0, 16, "File: A holiday "), 0) << drawn;
    EXPECT_EQ(drawn.substr(drawn.size() - 13), "clear sky.png") << drawn;
    EXPECT_GT(drawn.size(), screenWidth() / 14u) << "the line uses the screen's width: " << drawn;

    // Each in its own letters, not as question marks, nor as the name without the letter no font has.
    const std::pair<NameIndex, std::string> others[] = {
        {Japanese, "File: ???? 2023.png"}, {Greek, "File: ????? ???????.png"}, {Cyrillic, "File: ?????? ???.png"},
        {NoFont, "File: az.png"}};
    for (const auto& [index, without] : others) {
        ASSERT_TRUE(select(index)) << kNames[index] << " was not selected";
        const std::string line = "File: " + kNames[index];
        EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return showsNameLine(screen, 1, line); }))
            << "no name line for " << kNames[index];
        EXPECT_FALSE(showsNameLine(shown, 1, without)) << kNames[index];
        EXPECT_FALSE(showsMessageLine(shown, 1, without)) << kNames[index];
    }

    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Screens, NameLine, ::testing::Values(ScreenSize{1024, 768}, ScreenSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
