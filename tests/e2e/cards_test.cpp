// Files that are not pictures stand as pages: a text file printed in the monospace font, an
// office file as a card with its kind's band, and Enter on the card hands the file to the
// desktop's application for its kind.
#include "world_scenario.h"

#include "desktop_recorder.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace e2e;

namespace fs = std::filesystem;

namespace {

// An office file as far as the MIME database looks: a zip whose first entry is its "mimetype".
std::string officeFile() {
    const std::string type = "application/vnd.oasis.opendocument.text";
    std::string zip = "PK\x03\x04";
    zip += std::string("\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10);
    zip += std::string(4, '\0');                                   // checksum, unchecked by the sniffing
    zip += char(type.size()) + std::string(3, '\0') + char(type.size()) + std::string(3, '\0');
    zip += std::string("\x08\x00\x00\x00", 4) + "mimetype" + type;
    return zip;
}

struct Pages : WorldScenario {
    std::string root, record;

    Pages() {
        galleryCount = 2;  // the documents stand as a gallery
        std::string pattern = (fs::temp_directory_path() / "orrelan-cards-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        record = root + "/opened.txt";

        std::string text = "Dear reader,\n";
        for (int i = 0; i < 59; ++i) text += std::string(80, 'M') + "\n";  // a page dark with ink
        files::writeFile(root + "/notes.txt", text);
        files::writeFile(root + "/report.odt", officeFile());
        registerRecorder(root, "application/vnd.oasis.opendocument.text", record);
    }
    ~Pages() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The desktop set-up is only this one, beside the system's MIME database.
    std::vector<std::string> environment() const { return privateDesktopEnvironment(root, "/usr/share"); }

    // A band of the document's box, by fractions of its height, in the page's middle columns.
    Rect band(int index, double from, double to) const {
        Rect box = startDocumentBox(index);
        return {box.x + box.width * 3 / 8, box.y + int(box.height * from), box.width / 4,
                std::max(1, int(box.height * (to - from)))};
    }
};

}  // namespace

TEST_F(Pages, ATextFileIsAPrintedPageAndAnOfficeFileACardThatEnterOpens) {
    ASSERT_TRUE(launchFullScreen(RunFolder::GeneratedWorld, {root + "/notes.txt", root + "/report.odt"},
                                 environment()));
    ASSERT_TRUE(waitForScene(&shown));
    parkPointer();
    ASSERT_TRUE(waitForObjectCount(3)) << seen();

    // The card's band is blue above its white face; the printed page is grey with its ink.
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        const Rgb cardTop = meanColour(screen, band(1, 0.06, 0.2)), cardFace = meanColour(screen, band(1, 0.6, 0.9));
        const Rgb page = meanColour(screen, band(0, 0.2, 0.8));
        return cardTop.b > cardTop.r + 12 && cardFace.r > page.r + 25 && std::abs(int(page.b) - int(page.r)) < 10;
    })) << "no card and printed page; " << seen();

    ScreenPoint at = startDocumentAt(1);
    input.click(at.x, at.y);
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsNameLine(screen, 1, "File: report.odt"); }))
        << "the card was not selected";
    input.tapKey(XK_Return);
    ASSERT_TRUE(waitFor([&] { return fs::exists(record); }))
        << "the card's application was not started; standard error:\n" << program.errorsSoFar();
    EXPECT_EQ(files::readFile(record), root + "/report.odt\n");

    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    EXPECT_EQ(report.out, "") << "nothing to report";
}
