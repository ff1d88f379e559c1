// A world opened from a folder keeps its arrangement: moves, scales, collections, bookmarks, the
// camera and the deleted pages are where they were when it is opened again, after Escape or after
// being killed; --fresh starts from the default places; the seed's world keeps nothing.
#include "world_scenario.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "test_files.h"

using namespace e2e;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Flat pictures in colours found nowhere else in the world, each with a dark frame.
struct Picture {
    const char* name;
    Rgb colour;
};
// Tests refer to the pages by index: 0 is magenta, 1 yellow and 2 cyan. Each channel is either 0
// or 255, which is what showsPicture relies on when it sorts channels into dark and bright.
const Picture kPictures[] = {{"a-magenta.png", {255, 0, 255}}, {"b-yellow.png", {255, 255, 0}},
                             {"c-cyan.png", {0, 255, 255}}};

// Writes a 64 by 64 PNG and throws if saving fails, so a test never goes on with a picture that is
// not there.
void writePicture(const std::string& path, Rgb colour) {
    Image image;
    image.width = image.height = 64;
    image.pixels.assign(64 * 64, colour);
    for (int i = 0; i < 64; ++i)
        for (int edge : {0, 1, 62, 63}) {
            // One pass draws all four sides: `edge * 64 + i` is a pixel in row `edge`, `i * 64 +
            // edge` one in column `edge`. With edges 0, 1, 62 and 63 the frame is two pixels
            // thick.
            image.pixels[edge * 64 + i] = {20, 20, 20};
            image.pixels[i * 64 + edge] = {20, 20, 20};
        }
    std::string error;
    if (!saveImage(image, path, ImageFormat::Png, &error)) throw std::runtime_error(error);
}

// A page of that picture, as the world draws it: the colour times the page's base colour, give or
// take what the blending with the scene behind adds.
PixelTest showsPicture(Rgb colour) {
    // The colour is captured by value because the returned test outlives this call's parameter.
    return [colour](Rgb c) {
        // A channel that is 0 in the picture must show below 70, and a full one above 150. For
        // yellow (255, 255, 0), a shown (200, 190, 40) passes, while white fails on blue and the
        // red of a selected page fails on green.
        auto near = [](int shown, int full) { return full == 0 ? shown < 70 : shown > 150; };
        return near(c.r, colour.r) && near(c.g, colour.g) && near(c.b, colour.b);
    };
}

struct KeptArrangement : WorldScenario {
    std::string home;       // the test's own: pictures/ and state/
    std::string pictures;
    std::string stateHome;
    std::vector<std::string> stateEnvironment;  // every run of the test shares the one state folder

    void SetUp() override {
        WorldScenario::SetUp();
        std::string pattern = (fs::temp_directory_path() / "orrelan-kept-XXXXXX").string();
        // mkdtemp fills in the X's in place and creates the folder, so each test has its own
        // pictures and state.
        home = mkdtemp(pattern.data());
        pictures = home + "/pictures";
        // This folder is named but not created here. Its absence means that nothing was written,
        // which the seed world's test checks directly.
        stateHome = home + "/state";
        fs::create_directory(pictures);
        for (const Picture& picture : kPictures) writePicture(pictures + "/" + picture.name, picture.colour);
        stateEnvironment = {"XDG_STATE_HOME=" + stateHome};
    }
    void TearDown() override {
        // The base class winds down first; the folder with the pictures and the state is deleted
        // only after that.
        WorldScenario::TearDown();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    // Lists every regular file at any depth below the state folder, in no particular order. A
    // folder that does not exist yet gives an empty list.
    std::vector<std::string> stateFiles() const {
        std::vector<std::string> found;
        std::error_code ignored;
        if (fs::is_directory(stateHome))
            for (const auto& entry : fs::recursive_directory_iterator(stateHome, ignored))
                if (entry.is_regular_file()) found.push_back(entry.path().string());
        return found;
    }
    // Returns the first path ending in ".json", or an empty string when there is none, which the
    // tests read as "nothing written yet". The size check keeps `size() - 5` from wrapping around
    // on a short path.
    std::string stateFile() const {
        for (const std::string& path : stateFiles())
            if (path.size() > 5 && path.substr(path.size() - 5) == ".json") return path;
        return "";
    }
    // Reads the file anew on each call. With exceptions turned off, text that is not valid JSON
    // comes back as a discarded value, so callers check is_discarded() or poll again instead of
    // catching an exception.
    json kept() const {
        std::string text = files::readFile(stateFile());
        return json::parse(text, nullptr, false);
    }

    bool openWorld(const std::vector<std::string>& arguments) {
        if (!launchFullScreen(RunFolder::GeneratedWorld, arguments, stateEnvironment)) return false;
        if (!waitForScene(&shown)) {
            ADD_FAILURE() << "the world never replaced the loading screen";
            return false;
        }
        parkPointer();
        return true;
    }
    Blob pictureOn(const Image& screen, int index) const {
        return findBlob(screen, wholeScreen(), showsPicture(kPictures[index].colour));
    }
    Blob pictureOnScreen(int index) const { return pictureOn(shown, index); }
    // The world below the message lines and above the counters.
    Rect view() const { return {0, 240, screenWidth(), screenHeight() - 320}; }
    // Two captures in a row alike: every glide and flight has ended.
    bool waitUntilStill() {
        Image before;
        return waitUntilShown([&](const Image& screen) {
            bool same = !before.pixels.empty() && countDifferences(before, screen, view(), 0) == 0;
            before = screen;
            return same;
        });
    }
    // The same view: all but a few pixels alike (the world's own rounding).
    ::testing::AssertionResult looksLike(const Image& expected) const { return looksLike(expected, shown); }
    ::testing::AssertionResult looksLike(const Image& expected, const Image& screen) const {
        int differing = countDifferences(expected, screen, view(), 24);
        int allowed = view().width * view().height / 500;
        if (differing <= allowed) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differing << " pixels differ, more than " << allowed;
    }
    void clickOn(const Blob& blob) const { input.click(static_cast<int>(blob.x), static_cast<int>(blob.y)); }
    void deselect() {
        input.click(kParkX, kParkY);  // the sky: the pick finds nothing
        parkPointer();
    }
    bool waitForStateFile(const std::function<bool(const json&)>& condition) {
        return waitFor([&] {
            json state = kept();
            return !state.is_discarded() && condition(state);
        }, std::chrono::seconds(60));
    }
    bool leave() {
        input.tapKey(XK_Escape);
        ExitReport report = waitForExit();
        EXPECT_TRUE(report.exitedWith(0)) << report.describe();
        program.stop();
        return report.exitedWith(0);
    }
    // In the world as opened, with its four objects: select the picture's page, where `page`
    // says, and delete it.
    bool deletePicture(int index, Blob& page) {
        if (!waitForObjectCount(4) || !waitUntilStill()) return false;
        page = pictureOnScreen(index);
        clickOn(page);
        if (!waitUntilShown([&](const Image& screen) { return pictureOn(screen, index).count < page.count / 4; }))
            return false;
        input.tapKey(XK_Delete);
        return waitForObjectCount(3);
    }
    // Select the picture's page, Ctrl-drag it sideways over the ground, deselect it.
    bool movePicture(int index, int byX) {
        Blob page = pictureOnScreen(index);
        clickOn(page);
        if (!waitUntilShown([&](const Image& screen) { return pictureOn(screen, index).count < page.count / 4; }))
            return false;
        input.drag(static_cast<int>(page.x), static_cast<int>(page.y), static_cast<int>(page.x) + byX,
                   static_cast<int>(page.y), LeftButton, {XK_Control_L});
        deselect();
        return waitUntilShown([&](const Image& screen) {
            Blob now = pictureOn(screen, index);
            return now.count > page.count / 2 && std::abs(now.x - (page.x + byX)) < 20;
        });
    }
};

// Matches `name` anywhere in the stored file path and skips documents whose "file" is not a
// string. The result refers into `state`, so `state` must outlive it.
const json& documentOf(const json& state, const std::string& name) {
    for (const json& document : state["documents"])
        if (document["file"].is_string() && document["file"].get<std::string>().find(name) != std::string::npos)
            return document;
    // Static, so that the reference returned when nothing matches stays valid after the call.
    static const json none;
    return none;
}

// Makes one change of each kind, leaves, checks the file's contents, then opens the folder again
// and compares the screen. The file and the picture are checked separately because either could be
// right without the other.
TEST_F(KeptArrangement, EveryChangeIsWhereItWasWhenTheFolderIsOpenedAgain) {
    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitUntilStill());
    EXPECT_EQ(stateFile(), "") << "opening alone writes nothing";
    // A first change, written a few seconds later: the default places, as the file has them.
    input.tapKey(XK_y);
    ASSERT_TRUE(waitForStateFile([](const json& state) { return state["groundLit"] == true; }))
        << "the change was not written: " << files::readFile(stateFile());
    // Read before any page is moved or scaled, so it is the baseline for the comparisons after
    // leaving.
    json defaults = kept();
    ASSERT_EQ(defaults["documents"].size(), 3u) << defaults.dump(2);

    ASSERT_TRUE(movePicture(0, -150)) << "the magenta page did not move: " << pictureOnScreen(0).describe();

    Blob yellow = pictureOnScreen(1);
    clickOn(yellow);
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return pictureOn(screen, 1).count < yellow.count / 4; }));
    // Each tap holds ] for at most a tick or two: the page grows in small steps.
    Rect around{static_cast<int>(yellow.x) - 150, static_cast<int>(yellow.y) - 150, 300, 300};
    bool grown = false;
    for (int tap = 0; tap < 200 && !grown; ++tap) {
        input.tapKey(XK_bracketright);
        // The page is selected and therefore red, so the red pixels are compared with the yellow
        // ones counted before the click. One and a half times the area is about 1.22 times each
        // side; 200 taps bound the loop.
        grown = redBlob(capture(), around).count > yellow.count * 3 / 2;
    }
    ASSERT_TRUE(grown) << "] did not grow the yellow page";
    deselect();
    ASSERT_TRUE(waitUntilStill());

    // A collection of twenty in a spiral, its parent made in the world.
    Image beforeN = shown;
    input.tapKey(XK_n);
    Blob parent;
    // A slow program may still be drawing the yellow page's deselection: only
    // what changed away from it is the new page.
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
        parent = changes(beforeN, screen, view(), around);
        return parent.count > 200;
    })) << "n made no page";
    ASSERT_TRUE(openCollectionMenu(static_cast<int>(parent.x), static_cast<int>(parent.y)));
    ASSERT_TRUE(chooseMenuItem("Add 20 Children"));
    ASSERT_TRUE(openCollectionMenu(static_cast<int>(parent.x), static_cast<int>(parent.y)));
    ASSERT_TRUE(chooseMenuItem("Sort in Spiral"));
    // A menu command's click also picks what lies under it, so the selection is emptied before the
    // view is kept for comparison.
    deselect();
    ASSERT_TRUE(waitUntilStill());

    input.tapKey(XK_3, {XK_Alt_L});
    ASSERT_TRUE(waitUntilStill());
    Image atBookmark = shown;
    input.pressKey(XK_Down);
    // Down stays pressed until the view has clearly changed, however slowly frames come. The
    // result is stored rather than asserted here, so the key is released even when the camera did
    // not move.
    bool moved = waitUntilShown([&](const Image& screen) { return countDifferences(atBookmark, screen, view(), 24) > 5000; });
    input.releaseKey(XK_Down);
    ASSERT_TRUE(moved) << "the camera did not move back";
    ASSERT_TRUE(waitUntilStill());
    // The settled view just before leaving, which the reopened world must match.
    Image leaving = shown;
    ASSERT_TRUE(leave());

    json state = kept();
    ASSERT_FALSE(state.is_discarded()) << files::readFile(stateFile());
    EXPECT_EQ(state["version"], 1);
    // The three pictures, plus the collection's parent and its twenty children.
    EXPECT_EQ(state["documents"].size(), 3u + 21u);
    EXPECT_NE(documentOf(state, "a-magenta")["x"], documentOf(defaults, "a-magenta")["x"]);
    EXPECT_EQ(documentOf(state, "a-magenta")["y"], documentOf(defaults, "a-magenta")["y"]) << "moved on its plane";
    EXPECT_GT(documentOf(state, "b-yellow")["scale"].get<double>(), 3.5);
    EXPECT_EQ(documentOf(state, "c-cyan"), documentOf(defaults, "c-cyan"));
    ASSERT_EQ(state["collections"].size(), 1u);
    EXPECT_EQ(state["collections"][0]["children"].size(), 20u);
    EXPECT_EQ(state["collections"][0]["layout"], "spiral");
    EXPECT_TRUE(state["bookmarks"][3].is_object());
    EXPECT_NE(state["camera"], state["bookmarks"][3]) << "the camera moved on after the bookmark";

    // Opened again: the same view, and the bookmark flies back to the view it was stored from.
    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitUntilStill());
    EXPECT_TRUE(looksLike(leaving)) << "the world is not as it was left";
    input.tapKey(XK_3);
    // The flight back takes time, so captures are compared until one matches instead of checking
    // the first.
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return looksLike(atBookmark, screen); }))
        << "bookmark 3 is not where it was stored: " << looksLike(atBookmark).message();
    ASSERT_TRUE(leave());
}

// The page stays deleted although its file is still in the folder.
TEST_F(KeptArrangement, ADeletedPageStaysOutWhenTheFolderIsOpenedAgain) {
    ASSERT_TRUE(openWorld({pictures}));
    Blob cyan;
    ASSERT_TRUE(deletePicture(2, cyan)) << seen();
    ASSERT_TRUE(leave());
    json removed = kept()["removed"];
    ASSERT_TRUE(removed.is_array() && removed.size() == 1) << files::readFile(stateFile());
    EXPECT_NE(removed[0].get<std::string>().find("/c-cyan.png"), std::string::npos) << removed;

    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitForObjectCount(3)) << seen();
    ASSERT_TRUE(waitUntilStill());
    EXPECT_EQ(pictureOnScreen(2).count, 0) << "the deleted page came back: " << pictureOnScreen(2).describe();
    input.tapKey(XK_y);  // a change, written on leaving: the deletion is still kept
    ASSERT_TRUE(leave());
    EXPECT_EQ(kept()["groundLit"], true);
    EXPECT_EQ(kept()["removed"], removed);
}

// Ctrl+Z brings a deleted page back, and the kept file follows: the file
// leaves the removed list in the next write, and the page is there when the
// folder is opened again.
TEST_F(KeptArrangement, AnUndoneDeletionLeavesTheKeptRemovedList) {
    ASSERT_TRUE(openWorld({pictures}));
    Blob cyan;
    ASSERT_TRUE(deletePicture(2, cyan)) << seen();
    ASSERT_TRUE(waitForStateFile([](const json& state) { return state["removed"].size() == 1; }))
        << "the deletion was never written";

    input.tapKey(XK_z, {XK_Control_L});
    ASSERT_TRUE(waitForObjectCount(4)) << seen();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        Blob back = pictureOn(screen, 2);
        return std::abs(back.count - cyan.count) * 10 < cyan.count && std::abs(back.x - cyan.x) < 3 &&
               std::abs(back.y - cyan.y) < 3;
    })) << "the page is not back at its place: " << pictureOnScreen(2).describe() << ", was " << cyan.describe();
    EXPECT_TRUE(waitForStateFile([](const json& state) {
        return state["removed"].empty() && state["documents"].size() == 3;
    })) << files::readFile(stateFile());
    ASSERT_TRUE(leave());

    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitForObjectCount(4)) << seen();
    ASSERT_TRUE(waitUntilStill());
    EXPECT_GT(pictureOnScreen(2).count * 10, cyan.count * 9) << pictureOnScreen(2).describe();
    ASSERT_TRUE(leave());
}

TEST_F(KeptArrangement, AKilledWorldLosesOnlyItsLastSecondsAndFreshStartsFromTheDefaults) {
    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitUntilStill());
    Image atStart = shown;
    ASSERT_TRUE(movePicture(2, 150)) << "the cyan page did not move: " << pictureOnScreen(2).describe();
    ASSERT_TRUE(waitUntilStill());
    Image changed = shown;
    ASSERT_TRUE(waitForStateFile([](const json& state) { return state["documents"].size() == 3; }))
        << "the move was not written while the world ran";
    ::kill(program.process.pid, SIGKILL);
    ExitReport killed = waitForExit();
    ASSERT_TRUE(killed.status.signalled) << killed.describe();
    program.stop();

    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitUntilStill());
    EXPECT_TRUE(looksLike(changed)) << "the move was lost";
    ASSERT_TRUE(leave());

    std::string keptBytes = files::readFile(stateFile());
    ASSERT_TRUE(openWorld({"--fresh", pictures}));
    ASSERT_TRUE(waitUntilStill());
    EXPECT_TRUE(looksLike(atStart)) << "--fresh did not start from the default places";
    ASSERT_TRUE(leave());
    EXPECT_EQ(files::readFile(stateFile()), keptBytes) << "--fresh without a change wrote over the file";

    // --fresh and a change: the old file is kept beside the new one, as it was.
    std::string path = stateFile();
    ASSERT_TRUE(openWorld({"--fresh", pictures}));
    input.tapKey(XK_y);
    ASSERT_TRUE(waitForStateFile([](const json& state) { return state["groundLit"] == true; }));
    const std::string said = "Arrangement before --fresh set aside as ";
    EXPECT_NE(program.errorsSoFar().find(said + path + ".before-fresh-"), std::string::npos) << program.errorsSoFar();
    ASSERT_TRUE(leave());
    std::vector<std::string> aside;
    for (const std::string& file : stateFiles())
        if (file.find(".json.before-fresh-") != std::string::npos) aside.push_back(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].size(), path.size() + std::string(".before-fresh-YYYYMMDD-HHMMSS").size()) << aside[0];
    EXPECT_TRUE(files::readFile(aside[0]) == keptBytes) << "not the old file byte for byte";
    EXPECT_NE(files::readFile(path), keptBytes);
}

TEST_F(KeptArrangement, ASecondWorldOnTheSameFolderSaysItIsOpenElsewhereAndTheFirstKeepsWriting) {
    ASSERT_TRUE(openWorld({pictures}));
    ProgramRun second;
    second.start(programPath(), worldDataPath(), x.displayName, {pictures}, stateEnvironment);
    EXPECT_TRUE(waitFor([&] {
        return second.errorsSoFar().find("Arrangement open elsewhere: changes here are not saved") != std::string::npos;
    }, std::chrono::seconds(150))) << second.errorsSoFar();
    // A change in the second world, on top of the first once it shows the pages: past the delay, still no file.
    ASSERT_TRUE(waitFor([&] { return pictureOn(capture(), 0).count > 0; }, std::chrono::seconds(150)));
    input.click(kParkX, kParkY);
    ASSERT_TRUE(waitUntilStill());
    Image before = shown;
    input.tapKey(XK_y);
    EXPECT_TRUE(waitFor([&] { return countDifferences(before, capture(), view(), 2) > 5000; }))
        << "the second world's ground was not lit";
    pause(std::chrono::seconds(5));  // the write would have come after three
    second.stop();
    EXPECT_EQ(stateFile(), "") << "the second world wrote";

    WindowInfo first = waitForFullScreenWindow();
    input.click(kParkX, kParkY);  // the keyboard back to the first window, wherever the second left it
    ASSERT_TRUE(waitFor([&] { return hasInputFocus(x.display, first.id); }));
    input.tapKey(XK_y);
    EXPECT_TRUE(waitForStateFile([](const json& state) { return state["groundLit"] == true; }))
        << "the first world no longer writes";
    ASSERT_TRUE(leave());
}

TEST_F(KeptArrangement, AFileGoneAndADamagedStateFileAreReported) {
    ASSERT_TRUE(openWorld({pictures}));
    input.tapKey(XK_y);
    ASSERT_TRUE(waitForStateFile([](const json& state) { return state["groundLit"] == true; }));
    ASSERT_TRUE(leave());

    fs::remove(pictures + "/c-cyan.png");
    writePicture(pictures + "/d-new.png", {0, 0, 255});
    ASSERT_TRUE(openWorld({pictures}));
    EXPECT_TRUE(waitFor([&] {
        return program.errorsSoFar().find("Arrangement restored: 1 file has gone") != std::string::npos;
    })) << program.errorsSoFar();
    ASSERT_TRUE(leave());

    std::string path = stateFile();
    files::writeFile(path, "{\"version\": 1, \"camera\": ");
    ASSERT_TRUE(openWorld({pictures}));
    EXPECT_TRUE(waitFor([&] { return program.errorsSoFar().find("Arrangement unreadable (") != std::string::npos; }))
        << program.errorsSoFar();
    std::vector<std::string> aside;
    for (const std::string& file : stateFiles())
        if (file.find(".json.unreadable-") != std::string::npos) aside.push_back(file);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(program.errorsSoFar().find("set aside as " + aside[0]), std::string::npos)
        << "the whole path said: " << program.errorsSoFar();
    // The message line names the file whole, the folder being the state folder.
    std::string name = fs::path(aside[0]).filename().string();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return showsMessageLine(screen, 7, "Arrangement unreadable, set aside as " + name);
    })) << name;
    ASSERT_TRUE(leave());
    EXPECT_EQ(files::readFile(aside[0]), "{\"version\": 1, \"camera\": ") << "set aside whole";
}

// A page follows its file through a rename to a name that is not UTF-8, the folder opened again
// through a link with one of its files named as well: one arrangement, one page per file.
TEST_F(KeptArrangement, ARenamedFileKeepsItsPageThroughAnySpellingOfTheFolder) {
    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitUntilStill());
    ASSERT_TRUE(movePicture(0, -150)) << "the magenta page did not move: " << pictureOnScreen(0).describe();
    ASSERT_TRUE(waitUntilStill());
    Image leaving = shown;
    ASSERT_TRUE(leave());
    ASSERT_EQ(kept()["files"].size(), 3u) << files::readFile(stateFile());

    // Renamed from first in name order to last: unfollowed, it would take the cyan page's old place.
    const std::string renamed = pictures + "/z-caf\xe9-magenta.png";
    fs::rename(pictures + "/" + kPictures[0].name, renamed);
    fs::create_directory_symlink(pictures, home + "/link");
    ASSERT_TRUE(openWorld({home + "/link/", home + "/link/b-yellow.png"}));
    EXPECT_TRUE(waitFor([&] {
        return program.errorsSoFar().find("Arrangement restored: 1 file renamed") != std::string::npos;
    })) << program.errorsSoFar();
    EXPECT_EQ(program.errorsSoFar().find("gone"), std::string::npos) << program.errorsSoFar();
    ASSERT_TRUE(waitForObjectCount(4)) << "b-yellow.png named again is still one page: " << seen();
    ASSERT_TRUE(waitUntilStill());
    EXPECT_TRUE(looksLike(leaving)) << "the renamed page is not where it was left";
    input.tapKey(XK_y);  // a change: written under the new name
    ASSERT_TRUE(leave());
    EXPECT_EQ(stateFiles().size(), 2u) << "one state file and its lock";

    json state = kept();
    ASSERT_EQ(state["documents"].size(), 3u) << state.dump(2);
    const json& magenta = documentOf(state, "-magenta.png");
    ASSERT_TRUE(magenta.is_object()) << state.dump(2);
    EXPECT_EQ(magenta.value("fileBytes", ""), fs::canonical(pictures).string() + "/z-caf%E9-magenta.png") << magenta;
    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitForObjectCount(4)) << seen();
    ASSERT_TRUE(waitUntilStill());
    EXPECT_GT(pictureOnScreen(0).count, 0) << "the page of the renamed file is shown";
    std::string said = program.errorsSoFar();
    EXPECT_EQ(said.find("Arrangement restored"), std::string::npos) << "read back under its own bytes: " << said;
    ASSERT_TRUE(leave());
}

// A folder inside the folder is a collection of its pictures in a grid, its own document the
// parent, kept like any collection and not made a second time.
TEST_F(KeptArrangement, AFolderInsideIsAGridCollectionKeptLikeAnyOther) {
    fs::create_directories(pictures + "/trip/.hidden");
    for (const Picture& picture : kPictures) writePicture(pictures + "/trip/" + picture.name, picture.colour);
    writePicture(pictures + "/trip/.hidden/x.png", {0, 0, 0});
    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitForObjectCount(3 + 1 + 3 + 1)) << "the pictures, the folder, its pictures and the ship: " << seen();
    ASSERT_TRUE(waitUntilStill());
    input.tapKey(XK_y);
    ASSERT_TRUE(leave());
    json state = kept();
    ASSERT_EQ(state["collections"].size(), 1u) << state.dump(2);
    const json& trip = state["collections"][0];
    EXPECT_EQ(trip["layout"], "grid");
    std::string folder = fs::canonical(pictures).string() + "/trip";
    EXPECT_EQ(state["documents"][trip["parent"].get<std::size_t>()]["file"], folder);
    std::vector<std::string> children;
    for (const json& child : trip["children"]) children.push_back(state["documents"][child.get<std::size_t>()]["file"]);
    EXPECT_EQ(children, (std::vector<std::string>{folder + "/a-magenta.png", folder + "/b-yellow.png",
                                                  folder + "/c-cyan.png"}));

    ASSERT_TRUE(openWorld({pictures}));
    ASSERT_TRUE(waitForObjectCount(8)) << seen();
    input.tapKey(XK_y);
    ASSERT_TRUE(leave());
    EXPECT_EQ(kept()["collections"], state["collections"]) << "restored, not made again";
}

// The state folder is passed as in the other tests, but no picture folder is named. A lit ground,
// a new parent and a stored bookmark are all changes that a folder's world would keep, so the
// missing folder at the end shows that none was written.
TEST_F(KeptArrangement, TheSeedWorldKeepsNothing) {
    ASSERT_TRUE(launchFullScreen(RunFolder::GeneratedWorld, {}, stateEnvironment));
    ASSERT_TRUE(waitForScene(&shown));
    parkPointer();
    ASSERT_TRUE(waitForObjectCount(101));
    input.tapKey(XK_y);
    input.tapKey(XK_n);
    ASSERT_TRUE(waitForObjectCount(102));
    input.tapKey(XK_3, {XK_Alt_L});
    ASSERT_TRUE(leave());
    EXPECT_FALSE(fs::exists(stateHome)) << "the seed's world wrote into the state folder";
}

}  // namespace

