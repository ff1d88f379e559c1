// Arranging a world of files: "Arrange by Date" from the general menu glides the pages into the
// order of their files' dates, in the places the world gave them, and Ctrl+Z brings them back;
// Ctrl+G makes a collection of three selected pages, linked on the screen and kept on reopening.
#include "world_scenario.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "test_files.h"

using namespace e2e;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Flat pictures in colours found nowhere else in the world, named in the order the world first
// places them; by date the cyan one is the oldest, then the magenta one.
struct Picture {
    const char* name;
    Rgb colour;
    long modified;  // seconds since the epoch
};
const Picture kPictures[] = {{"a-magenta.png", {255, 0, 255}, 2000000000},
                             {"b-yellow.png", {255, 255, 0}, 2100000000},
                             {"c-cyan.png", {0, 255, 255}, 1900000000}};
const int kByDate[] = {2, 0, 1};  // the pictures in date order
const int kPictureCount = 3;

void writePicture(const std::string& path, const Picture& picture) {
    Image image;
    image.width = image.height = 64;
    image.pixels.assign(64 * 64, picture.colour);
    std::string error;
    if (!saveImage(image, path, ImageFormat::Png, &error)) throw std::runtime_error(error);
    const timespec times[2] = {{picture.modified, 0}, {picture.modified, 0}};
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot date " + path);
}

float apart(const Blob& a, const Blob& b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Arranging : WorldScenario {
    std::string home;  // the test's own: pictures/ and state/
    std::string pictures;
    std::vector<std::string> stateEnvironment;
    Blob start[kPictureCount];  // each page as the world opened

    void SetUp() override {
        WorldScenario::SetUp();
        std::string pattern = (fs::temp_directory_path() / "orrelan-arrange-XXXXXX").string();
        home = mkdtemp(pattern.data());
        pictures = home + "/pictures";
        fs::create_directory(pictures);
        for (const Picture& picture : kPictures) writePicture(pictures + "/" + picture.name, picture);
        stateEnvironment = {"XDG_STATE_HOME=" + home + "/state"};
    }
    void TearDown() override {
        WorldScenario::TearDown();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    Blob pictureOn(const Image& screen, int index) const {
        return findBlob(screen, wholeScreen(), showsPicture(kPictures[index].colour));
    }
    Rect view() const { return {0, 240, screenWidth(), screenHeight() - 320}; }
    // Two captures in a row alike: every glide has ended.
    bool waitUntilStill() {
        Image before;
        return waitUntilShown([&](const Image& screen) {
            bool same = !before.pixels.empty() && countDifferences(before, screen, view(), 0) == 0;
            before = screen;
            return same;
        });
    }
    // Opened on the pictures and at rest, with each page's place noted.
    bool openWorld() {
        if (!launchFullScreen(RunFolder::GeneratedWorld, {pictures}, stateEnvironment) || !waitForScene(&shown)) {
            ADD_FAILURE() << "the world of pictures never showed";
            return false;
        }
        parkPointer();
        if (!waitUntilStill()) return false;
        for (int i = 0; i < kPictureCount; ++i) {
            start[i] = pictureOn(shown, i);
            if (start[i].count < 400) {
                ADD_FAILURE() << kPictures[i].name << " is hardly seen: " << start[i].describe();
                return false;
            }
        }
        return true;
    }
    // Each picture `order[k]` stands where picture k stood at opening.
    bool standInOrder(const Image& screen, const int* order) const {
        for (int k = 0; k < kPictureCount; ++k) {
            Blob now = pictureOn(screen, order[k]);
            if (now.count < start[k].count / 2 || apart(now, start[k]) > 12) return false;
        }
        return true;
    }
    std::string places(const Image& screen) const {
        std::string text;
        for (int i = 0; i < kPictureCount; ++i)
            text += std::string(kPictures[i].name) + " " + pictureOn(screen, i).describe() + " (opened at " +
                    start[i].describe() + "); ";
        return text;
    }
    // A point of the ground below the pages, clear of them and of the counters' lines.
    ScreenPoint groundPoint() const { return {screenWidth() / 2, screenHeight() - 40, true}; }
    void deselect() {
        input.click(kParkX, kParkY);  // the sky: the pick finds nothing
        parkPointer();
    }
    int linkPixels(const Image& screen) const { return countPixels(screen, wholeScreen(), isLinkBlue); }
    bool leave() {
        input.tapKey(XK_Escape);
        ExitReport report = waitForExit();
        EXPECT_TRUE(report.exitedWith(0)) << report.describe();
        program.stop();
        return report.exitedWith(0);
    }
    json kept() const {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(home + "/state", ignored))
            if (entry.path().extension() == ".json") return json::parse(files::readFile(entry.path()), nullptr, false);
        return json();
    }
};

const int kOpeningOrder[] = {0, 1, 2};

}  // namespace

TEST_F(Arranging, ArrangeByDateGlidesThePagesIntoDateOrderAndCtrlZBringsThemBack) {
    ASSERT_TRUE(openWorld());
    ScreenPoint ground = groundPoint();
    ASSERT_TRUE(openGeneralMenuOfFiles(ground.x, ground.y)) << "no general menu with the arrange items";
    // Low in the item, on the ground below the pages, so that its release selects none: the
    // glide is watched from the moment the menu closes.
    ASSERT_TRUE(chooseMenuItem("Arrange by Date", 0.7f));

    // On the way, the oldest picture is seen between its place and the first one.
    bool seenGliding = false;
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        Blob oldest = pictureOn(screen, kByDate[0]);
        if (oldest.count > start[0].count / 2 && apart(oldest, start[kByDate[0]]) > 15 && apart(oldest, start[0]) > 15)
            seenGliding = true;
        return standInOrder(screen, kByDate);
    })) << "not in date order: " << places(shown);
    EXPECT_TRUE(seenGliding) << "the pages jumped to their places";
    ASSERT_TRUE(waitUntilStill());
    EXPECT_TRUE(standInOrder(shown, kByDate)) << places(shown);

    input.tapKey(XK_z, {XK_Control_L});
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
        return standInOrder(screen, kOpeningOrder) && showsMessageLine(screen, 6, "Undone: Arrange by Date");
    })) << "not back where they opened: " << places(shown);
    ASSERT_TRUE(leave());
}

// The seven items on a 1024 x 768 screen, opened on its bottom edge: the ring is lifted onto the
// screen whole, every label reads whole, and a click low in its lowest disc runs that item.
TEST_F(Arranging, TheSevenItemMenuOpenedAtTheBottomEdgeIsWholeOnTheScreenAndItsLowestItemRuns) {
    ASSERT_TRUE(openWorld());
    const Image before = shown;
    const int pressX = screenWidth() / 2, pressY = screenHeight() - 2;
    ASSERT_TRUE(openGeneralMenuOfFiles(pressX, pressY)) << "the labels are not whole where they belong";

    const std::vector<MenuItemSpot> items = generalMenuOfFilesAt(pressX, pressY, screenWidth(), screenHeight());
    const MenuItemSpot* lowest = &items.front();
    const MenuItemSpot* byDate = nullptr;
    for (const MenuItemSpot& item : items) {
        if (item.y + item.radius > lowest->y + lowest->radius) lowest = &item;
        if (item.label == "Arrange by Date") byDate = &item;
    }
    ASSERT_NE(byDate, nullptr);
    EXPECT_LE(lowest->y + lowest->radius, screenHeight()) << "\"" << lowest->label << "\" runs off the bottom";
    EXPECT_GE(byDate->y + byDate->radius, lowest->y + lowest->radius - 1) << "\"Arrange by Date\" is not lowest";
    // Just inside the lowest rim, the half-opacity green over what was there before.
    const int rimX = byDate->x, rimY = byDate->y + byDate->radius - 4;
    const Rgb under = before.at(rimX, rimY), drawn = shown.at(rimX, rimY);
    const int green[] = {153, 178, 153}, was[] = {under.r, under.g, under.b}, is[] = {drawn.r, drawn.g, drawn.b};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(is[c], (green[c] + was[c]) / 2.0, 8) << "no disc at its rim: " << drawn.describe() << " over "
                                                          << under.describe();

    input.click(rimX, byDate->y + byDate->radius * 3 / 4);
    deselect();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return standInOrder(screen, kByDate); }))
        << "the click low in \"Arrange by Date\" did not arrange: " << places(shown);
    ASSERT_TRUE(leave());
}

TEST_F(Arranging, CtrlGMakesACollectionOfThreeSelectedPagesThatIsKeptOnReopening) {
    ASSERT_TRUE(openWorld());
    EXPECT_EQ(linkPixels(shown), 0) << "links before any collection";
    // A rubber band around the three pages.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const Blob& page : start) {
        float half = std::sqrt(static_cast<float>(page.count)) / 2 + 12;
        left = std::fmin(left, page.x - half);
        right = std::fmax(right, page.x + half);
        top = std::fmin(top, page.y - half);
        bottom = std::fmax(bottom, page.y + half);
    }
    input.drag(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
    parkPointer();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) {
        for (int i = 0; i < kPictureCount; ++i)
            if (pictureOn(screen, i).count > start[i].count / 4) return false;
        return true;
    })) << "the three pages are not all selected: " << places(shown);

    input.tapKey(XK_g, {XK_Control_L});
    deselect();
    ASSERT_TRUE(waitUntilShown([&](const Image& screen) { return linkPixels(screen) > 40; }))
        << "no links on the screen";
    ASSERT_TRUE(waitUntilStill());
    EXPECT_GT(linkPixels(shown), 40);
    ASSERT_TRUE(leave());

    json state = kept();
    ASSERT_TRUE(state.is_object()) << "nothing kept";
    ASSERT_EQ(state["collections"].size(), 1u) << state.dump(2);
    const json& collection = state["collections"][0];
    EXPECT_EQ(collection["children"].size(), 2u);
    EXPECT_EQ(collection["layout"], "grid");

    ASSERT_TRUE(launchFullScreen(RunFolder::GeneratedWorld, {pictures}, stateEnvironment));
    ASSERT_TRUE(waitForScene(&shown));
    parkPointer();
    EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return linkPixels(screen) > 40; }))
        << "the collection's links are gone on reopening";
    ASSERT_TRUE(leave());
}
