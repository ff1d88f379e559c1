// Finding a document by its name through real keys: `/` opens the find line, the typed text is
// counted against the documents' names ("2 of 4": two names hold "dune", of the four documents
// of files), Enter flies to the first match and selects it, Tab to the next, Shift+Tab back;
// keys that are commands elsewhere are text here; Escape closes the line and only a second one
// ends the program. The names under the pages show once a page is near and not while it is far.
#include "world_scenario.h"

#include "test_files.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace e2e;

namespace fs = std::filesystem;

namespace {

struct NamedColour {
    std::string name;
    Rgb colour;
};

// Each page a colour of its own that stays apart under the selection's red tint.
const std::vector<NamedColour> kPages = {{"Dune.png", {0, 230, 0}},
                                         {"dune at sunset.png", {0, 0, 230}},
                                         {u8"Düne.png", {230, 230, 0}},
                                         {u8"日本.png", {0, 230, 230}}};
enum PageIndex { Dune, Sunset, Umlaut, Japanese };

bool isGreen(Rgb c) { return c.g > c.r + 25 && c.g > c.b + 25; }
bool isBlue(Rgb c) { return c.b > c.r + 25 && c.b > c.g + 25; }

struct FindLineTest : WorldScenario {
    std::string folder;

    FindLineTest() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-find-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        for (const NamedColour& page : kPages) {
            Image image;
            image.width = image.height = 64;
            image.pixels.assign(64 * 64, page.colour);
            std::string error;
            if (!saveImage(image, folder + "/" + page.name, ImageFormat::Png, &error)) throw std::runtime_error(error);
        }
    }
    ~FindLineTest() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    void type(const std::vector<KeySym>& keys) const {
        for (KeySym key : keys) input.tapKey(key);
    }

    // A key the layout lacks, put on a keycode that has no keysym, as a second layout would.
    void giveKeyTo(KeySym key) const {
        int first = 0, last = 0;
        XDisplayKeycodes(x.display, &first, &last);
        for (int code = last; code >= first; --code) {
            if (XkbKeycodeToKeysym(x.display, static_cast<KeyCode>(code), 0, 0) != NoSymbol) continue;
            KeySym both[] = {key, key};
            XChangeKeyboardMapping(x.display, code, 2, both, 1);
            XSync(x.display, False);
            return;
        }
        throw std::runtime_error("no free keycode");
    }

    // The column at the screen's centre: how many rows of it the test holds, in one run.
    int centreColumnRows(const Image& screen, const PixelTest& test) const {
        int rows = 0;
        for (int row = 0; row < screen.height; ++row) rows += test(screen.at(screen.width / 2, row)) ? 1 : 0;
        return rows;
    }
    // The page framed in the middle: its colour fills most of the screen's height.
    bool framed(const Image& screen, const PixelTest& colour) const {
        return centreColumnRows(screen, colour) >= screen.height * 7 / 10;
    }
    int lowestRow(const Image& screen, const PixelTest& colour) const {
        for (int row = screen.height - 1; row >= 0; --row)
            if (colour(screen.at(screen.width / 2, row))) return row;
        return -1;
    }
};

}  // namespace

TEST_F(FindLineTest, FindsByNameStepsThroughMatchesAndClosesBeforeEscapeEnds) {
    ASSERT_TRUE(launchFullScreen(RunFolder::GeneratedWorld, {folder}));
    ASSERT_TRUE(waitForScene(&shown));
    parkPointer();
    ASSERT_TRUE(waitForObjectCount(1 + static_cast<int>(kPages.size()))) << seen();

    input.tapKey(XK_slash);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return showsFindLine(screen, "", ""); }))
        << "no empty find line";
    type({XK_d, XK_u, XK_n, XK_e});
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsFindLine(screen, "dune", "2 of 4"); }))
        << "no \"dune\" with \"2 of 4\"";
    const Image counted = shown;

    // Commands elsewhere, text here: no collection, no ground lighting, no bookmark, no scaling.
    type({XK_n, XK_y, XK_m, XK_1, XK_bracketleft, XK_Delete});
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsFindLine(screen, "dunenym1[", "0 of 4"); }));
    type({XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_BackSpace});
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsFindLine(screen, "dune", "2 of 4"); }));
    EXPECT_EQ(readObjectCount(shown), 5);
    const Rect world{0, screenHeight() / 4, screenWidth(), screenHeight() * 3 / 4};
    EXPECT_FALSE(differsIn(counted, shown, world)) << "a command changed the world";

    // Latin-1 beyond ASCII: "dü" holds only Düne's name.
    giveKeyTo(XK_udiaeresis);
    type({XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_d, XK_udiaeresis});
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return showsFindLine(screen, u8"dü", "1 of 4"); }))
        << "no \"dü\" with \"1 of 4\"";
    type({XK_BackSpace, XK_u, XK_n, XK_e});
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return showsFindLine(screen, "dune", "2 of 4"); }));

    // The two matches in the world's order: Enter frames the first, Tab the other, Shift+Tab the
    // first again, each selected (its name on the name line).
    struct Match {
        std::string name;
        PixelTest colour;
    };
    const Match dune{"Dune.png", isGreen}, sunset{"dune at sunset.png", isBlue};
    auto framesAndNames = [&](const Match& match) {
        return [&](const Image& screen) {
            return framed(screen, match.colour) && showsNameLine(screen, 1, "File: " + match.name);
        };
    };
    input.tapKey(XK_Return);
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
        return framesAndNames(dune)(screen) || framesAndNames(sunset)(screen);
    })) << "Enter did not frame and select a match";
    const Match& first = framesAndNames(dune)(shown) ? dune : sunset;
    const Match& second = &first == &dune ? sunset : dune;
    input.tapKey(XK_Tab);
    EXPECT_TRUE(waitUntilShown(framesAndNames(second))) << "Tab did not go on to " << second.name;
    input.tapKey(XK_Tab, {XK_Shift_L});
    EXPECT_TRUE(waitUntilShown(framesAndNames(first))) << "Shift+Tab did not go back to " << first.name;

    // Near, the name stands under the page.
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return showsLabelUnder(screen, first.name, screenWidth() / 2, lowestRow(screen, first.colour));
    })) << "no name under the page near by";

    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return !showsFindLine(screen, "dune", "2 of 4") && showsNameLine(screen, 1, "File: " + first.name);
    })) << "Escape did not close the find line";
    EXPECT_TRUE(program.running()) << "the Escape that closed the find line ended the program";

    // Far: backed away, a step a tap, until the page is a small one; its name goes.
    for (int tap = 0; tap < 400 && centreColumnRows(capture(), first.colour) >= 60; ++tap) input.tapKey(XK_Down);
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        const int bottom = lowestRow(screen, first.colour);
        const Rect under{screenWidth() / 2 - 80, bottom + 1, 160, 40};
        return bottom > 0 && centreColumnRows(screen, first.colour) < 60 &&
               countPixels(screen, under, isTextPixel) == 0;
    })) << "the name stayed under a far page";

    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}
