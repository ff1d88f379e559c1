// A PDF is a document of pages: its first page stands in the world, and selected it turns its
// pages with Page Down and Page Up, message line 1 telling which page of how many; the page
// shown is kept with the arrangement, so the next start shows it again.
#include "world_scenario.h"
#include "screen_text.h"
#include "pdf_files.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// Three pages, flat red, green and blue.
std::string threeFlatPages() {
    std::vector<files::PdfImage> pages;
    for (Rgb colour : {Rgb{220, 30, 30}, Rgb{30, 220, 30}, Rgb{30, 30, 220}}) {
        files::PdfImage page{8, 8, ""};
        for (int i = 0; i < 64; ++i) page.rgb += {char(colour.r), char(colour.g), char(colour.b)};
        pages.push_back(page);
    }
    return files::pdfOfImagePages(pages, 288, 288);
}

struct PdfPages : WorldScenario {
    std::string root;
    std::vector<std::string> environment;

    PdfPages() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-pdf-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        fs::create_directories(root + "/papers");
        files::writeFile(root + "/papers/pages.pdf", threeFlatPages());
        environment = {"ORRELAN_START_FOLDER=" + root, "XDG_STATE_HOME=" + root + "/state"};
    }
    ~PdfPages() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The middle of the page, away from its edges.
    Rect inside() const {
        const ScreenPoint at = startDocumentAt(0);
        const Rect page = startDocumentBox(0);
        return {at.x - page.width / 6, at.y - page.height / 6, page.width / 3, page.height / 3};
    }
    bool start() {
        if (!launchFullScreen(RunFolder::GeneratedWorld, {"papers"}, environment)) return false;
        if (!waitForScene(&shown)) return false;
        parkPointer();
        return waitForObjectCount(2);
    }
    bool selectAndSee(const std::string& line) {
        const ScreenPoint at = startDocumentAt(0);
        input.click(at.x, at.y);
        parkPointer();
        return waitUntilShown([&](const Image& screen) { return showsNameLine(screen, 1, line); });
    }
};

}  // namespace

TEST_F(PdfPages, PageDownAndPageUpTurnTheSelectedPdfsPagesAndThePageIsKept) {
    ASSERT_TRUE(start()) << seen();
    const Rgb first = meanColour(shown, inside());
    EXPECT_GT(first.r, 2 * first.g) << "the first page, red, stands in the world";
    ASSERT_TRUE(selectAndSee("File: pages.pdf \xe2\x80\x94 page 1 of 3")) << seen();
    const Rgb selectedFirst = meanColour(shown = capture(), inside());

    input.tapKey(XK_Next);
    ASSERT_TRUE(waitUntilShown([](const Image& s) { return showsNameLine(s, 1, "File: pages.pdf \xe2\x80\x94 page 2 of 3"); }))
        << seen();
    EXPECT_TRUE(waitUntilShown([&](const Image& s) {
        const Rgb now = meanColour(s, inside());
        return now.g > selectedFirst.g + 60 && now.r + 60 < selectedFirst.r;
    })) << "the second page, green, is drawn: " << seen();

    // Past the last page and before the first, the pages stop.
    for (int i = 0; i < 3; ++i) input.tapKey(XK_Next);
    ASSERT_TRUE(waitUntilShown([](const Image& s) { return showsNameLine(s, 1, "File: pages.pdf \xe2\x80\x94 page 3 of 3"); }))
        << seen();
    input.tapKey(XK_Prior);
    ASSERT_TRUE(waitUntilShown([](const Image& s) { return showsNameLine(s, 1, "File: pages.pdf \xe2\x80\x94 page 2 of 3"); }))
        << seen();

    input.tapKey(XK_Escape);
    ASSERT_TRUE(waitForExit().exitedWith(0));
    program.stop();

    // Started again, the document shows the page it was left at.
    ASSERT_TRUE(start()) << seen();
    EXPECT_TRUE(waitUntilShown([&](const Image& s) {
        const Rgb now = meanColour(s, inside());
        return now.g > 2 * now.r && now.g > 2 * now.b;
    })) << "the kept page, green, stands in the world: " << seen();
    ASSERT_TRUE(selectAndSee("File: pages.pdf \xe2\x80\x94 page 2 of 3")) << seen();
    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}
