// A world of the user's own files: a folder named on the command line opens as one document per
// file in natural name order, beside the model; a broken file stands blank, is reported and
// counted; the selected document's file name shows, and Enter hands its file to the desktop's
// default application. Without paths the world is the start-up world, pixel for pixel; arguments
// the program cannot use end it with status 2 before any window opens.
#include "world_scenario.h"

#include "desktop_recorder.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

using namespace e2e;

namespace fs = std::filesystem;

namespace {

// Bands of two colours, so a page that shows its image is never flat.
Image stripes(int width, int height, Rgb a, Rgb b) {
    Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.pixels.push_back(((x + y) / 16) % 2 ? a : b);
    return image;
}

// A name with spaces, quotes, a dollar sign, a leading dash and letters beyond ASCII: whatever
// a shell or an option parser could change.
const std::string kTrickyName = "-it's \"$HOME\" \xc3\xbc.png";

// The folder's files in natural name order, which is how they stand in the world; a hidden image
// beside them is left out. The text file is a document too, shown as a printed page.
const std::vector<std::string> kShownOrder = {kTrickyName, "broken.png", "img2 portrait.png",
                                              "img10 landscape.png", "square.png", "zz notes.txt"};
constexpr int kBroken = 1;
constexpr int kText = 5;  // a page whose one line stands at its top: its middle is plain paper

// A start folder of its own, holding docs/ with the images, and what the desktop's default
// application needs: a private data and configuration home whose image handler records its
// arguments, one a line.
struct UserFiles {
    std::string root;
    std::string docs;
    std::string record;

    UserFiles() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-docs-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root = pattern;
        docs = root + "/docs";
        record = root + "/opened.txt";
        fs::create_directories(docs);
        save(stripes(64, 64, {200, 40, 40}, {40, 40, 200}), kTrickyName);
        files::writeFile(docs + "/broken.png", "this is no image");
        save(stripes(180, 320, {230, 160, 20}, {20, 120, 60}), "img2 portrait.png");
        save(stripes(320, 180, {20, 20, 20}, {240, 240, 240}), "img10 landscape.png");
        save(stripes(200, 200, {120, 20, 160}, {250, 220, 120}), "square.png");
        save(stripes(32, 32, {0, 0, 0}, {255, 255, 255}), ".hidden.png");
        files::writeFile(docs + "/zz notes.txt", "not an image");
        registerRecorder();
    }
    ~UserFiles() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void save(const Image& image, const std::string& name) const {
        std::string error;
        if (!saveImage(image, docs + "/" + name, ImageFormat::Png, &error)) throw std::runtime_error(error);
    }

    void registerRecorder() const { e2e::registerRecorder(root, "image/png", record); }

    // Relative paths are the start folder's; the desktop set-up is only this one.
    std::vector<std::string> environment() const {
        std::vector<std::string> variables = privateDesktopEnvironment(root);
        variables.push_back("ORRELAN_START_FOLDER=" + root);
        return variables;
    }
};

// Where message line `index` can show text: no text pixel there means it is empty.
bool lineIsEmpty(const Image& screen, int index) {
    Rect line = rectFromBottomLeft(8, screen.height - 35 - 20 * index - 6, 500, 20, screen.height);
    return countPixels(screen, line, isTextPixel) == 0;
}

struct Documents : WorldScenario {
    UserFiles files;
    Documents() {
        galleryCount = static_cast<int>(kShownOrder.size());
        galleryPageAspect = 320.0 / 180;  // the landscape's: the widest page
    }

    // The program started on docs/, by a path relative to the start folder.
    bool startOnTheFolder() {
        if (!launchFullScreen(RunFolder::GeneratedWorld, {"docs"}, files.environment())) return false;
        if (!waitForScene(&shown)) {
            ADD_FAILURE() << "the world never replaced the loading screen";
            return false;
        }
        parkPointer();
        return true;
    }

    bool select(int index) {
        ScreenPoint at = startDocumentAt(index);
        input.click(at.x, at.y);
        parkPointer();
        return waitUntilShown([&](const Image& screen) { return showsSelected(screen, startDocumentBox(index)); });
    }
};

}  // namespace

TEST_F(Documents, AFolderOpensAsItsFilesInNaturalOrderTheBrokenOneBlankReportedAndCountedTheTextAPage) {
    ASSERT_TRUE(startOnTheFolder());
    EXPECT_TRUE(waitForObjectCount(1 + static_cast<int>(kShownOrder.size()))) << seen();
    EXPECT_TRUE(waitUntilShown([](const Image& screen) {
        return showsMessageLine(screen, 0, "Files that could not be read: 1 of 6");
    })) << "no count of the unreadable files";
    for (int i = 0; i < static_cast<int>(kShownOrder.size()); ++i) {
        Rect page = startDocumentBox(i);
        Rect inside{page.x + page.width / 4, page.y + page.height / 4, page.width / 2, page.height / 2};
        EXPECT_EQ(isFlat(shown, inside), i == kBroken || i == kText) << kShownOrder[i] << " at place " << i;
    }

    // Each file's name, by its place: the natural order, img2 before img10.
    for (int i : {2, 3, 0}) {
        ASSERT_TRUE(select(i)) << kShownOrder[i] << " was not selected";
        EXPECT_TRUE(waitUntilShown([&](const Image& screen) { return showsNameLine(screen, 1, "File: " + kShownOrder[i]); }))
            << "no name line for " << kShownOrder[i];
    }
    input.click(700, 20);  // the sky: nothing selected, no name
    EXPECT_TRUE(waitUntilShown([](const Image& screen) { return lineIsEmpty(screen, 1); }));

    input.tapKey(XK_Escape);
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    std::string broken = files.docs + "/broken.png";
    EXPECT_EQ(report.out.find("LoadTexture: Error Loading file \"" + broken + "\"!\n" + broken + "\n--"), 0u)
        << report.out;
    EXPECT_EQ(report.out.find("LoadTexture", 1), std::string::npos) << "only the broken one is reported: the text is a page";
}

TEST_F(Documents, EnterHandsTheSelectedFileUnchangedToTheDesktopsDefaultApplication) {
    ASSERT_TRUE(startOnTheFolder());
    ASSERT_TRUE(waitForObjectCount(1 + static_cast<int>(kShownOrder.size()))) << seen();
    ASSERT_TRUE(select(0));
    ASSERT_TRUE(waitUntilShown([](const Image& screen) {
        return showsNameLine(screen, 1, "File: " + kTrickyName);
    })) << "no name line";
    input.tapKey(XK_Return);
    ASSERT_TRUE(waitFor([&] { return fs::exists(files.record); }))
        << "the default application was not started; standard error:\n" << program.errorsSoFar();
    EXPECT_EQ(files::readFile(files.record), files.docs + "/" + kTrickyName + "\n");
    EXPECT_TRUE(program.running()) << "the world did not carry on";

    input.tapKey(XK_Escape);
    EXPECT_TRUE(waitForExit().exitedWith(0));
}

// Without paths, and with "--" ending options before none, the same picture, the frame rate's
// number aside: each run moves the pointer into its resting place the same way. Given its own
// document image a hundred times, the world is a gallery instead: every page in its place.
TEST_F(Documents, WithoutPathsTheWorldIsTheStartUpWorldPixelForPixel) {
    auto steadyWorld = [&](const std::vector<std::string>& arguments) {
        if (!launchFullScreen(RunFolder::GeneratedWorld, arguments) || !waitForScene(&shown)) return Image{};
        input.moveTo(kParkX - 200, kParkY + 100);
        parkPointer();
        Image last;
        Rect steadyPart{0, 0, screenWidth(), screenHeight() - 100};
        EXPECT_TRUE(waitUntilShown([&](const Image& screen) {
            bool steady = !last.pixels.empty() && countDifferences(last, screen, steadyPart) == 0 &&
                          readObjectCount(screen) == 101;
            last = screen;
            return steady;
        })) << "no steady world of 101 objects: " << seen();
        input.tapKey(XK_Escape);
        ExitReport report = waitForExit();
        EXPECT_TRUE(report.exitedWith(0)) << report.describe();
        EXPECT_EQ(report.out, "");
        program.stop();
        return shown;
    };
    Image withoutPaths = steadyWorld({});
    ASSERT_FALSE(withoutPaths.pixels.empty());
    Image withTheImage = steadyWorld({"--"});
    ASSERT_FALSE(withTheImage.pixels.empty());

    Rect number = fpsNumber();
    int differing = 0;
    for (int y = 0; y < withoutPaths.height; ++y)
        for (int x = 0; x < withoutPaths.width; ++x) {
            bool inNumber = x >= number.x && x < number.x + number.width && y >= number.y && y < number.y + number.height;
            if (!inNumber && withoutPaths.at(x, y) != withTheImage.at(x, y)) ++differing;
        }
    EXPECT_EQ(differing, 0);

    galleryCount = 100;
    Image gallery = steadyWorld(std::vector<std::string>(100, "images/doc2.jpg"));
    ASSERT_FALSE(gallery.pixels.empty());
    for (int i : {0, 9, 50, 99}) {
        Rect page = startDocumentBox(i);
        Rect inside{page.x + page.width / 4, page.y + page.height / 4, page.width / 2, page.height / 2};
        EXPECT_FALSE(isFlat(gallery, inside)) << "no page image at gallery place " << i;
    }
}

TEST_F(Documents, ArgumentsItCannotUseEndItWithStatus2AndAMessageBeforeAnyWindow) {
    launch(RunFolder::GeneratedWorld, {"images", "no-such-image.png"});
    ExitReport report = waitForExit();
    EXPECT_TRUE(report.exitedWith(2)) << report.describe();
    EXPECT_EQ(report.err.rfind("orrelan-world: no such file or folder: \"no-such-image.png\"\n", 0), 0u) << report.err;
    EXPECT_EQ(report.out, "");
    EXPECT_FALSE(findWindow(x.display, kWindowTitle).found) << "a window was opened";
}

// Many files, the last of them broken: an Escape pressed while the world fills in ends the program
// before its report is due (so nothing is reported); a world that made Escape wait for the loading
// would load them all and report it. From the moment its window exists the program runs only in
// short slices until the window manager has shown it and given it the keyboard and its progress
// line counts fewer than half the files; it is stopped while the key is pressed. However slowly
// the window manager works on a busy machine, the key arrives while the overviews still come.
TEST_F(Documents, EscapeDuringALongStartUpEndsItBeforeTheLastFile) {
    std::string many = files.root + "/many";
    fs::create_directories(many);
    std::string error;
    ASSERT_TRUE(saveImage(stripes(1024, 1024, {200, 40, 40}, {40, 40, 200}), many + "/page.png", ImageFormat::Png,
                          &error))
        << error;
    for (int i = 1; i <= 200; ++i) fs::copy_file(many + "/page.png", many + "/page" + std::to_string(i) + ".png");
    files::writeFile(many + "/zz-broken.png", "this is no image");

    launch(RunFolder::GeneratedWorld, {many});
    WindowInfo window;
    ASSERT_TRUE(waitUntil([&] { return (window = findWindow(x.display, kWindowTitle)).found; },
                          kLongWait, std::chrono::milliseconds(1)))
        << "no window";
    pid_t pid = program.process.pid;
    // The top rows only, which hold the progress line: the program waits stopped while it is read.
    auto loadingBeforeHalfWay = [&] {
        const std::string line = readLoadingLine(captureScreenArea(x.display, {0, 0, screenWidth(), 120}));
        const std::string total = " of 202";
        if (line.size() <= total.size() || line.compare(line.size() - total.size(), total.size(), total) != 0)
            return false;
        return std::atoi(line.c_str()) < 101;
    };
    bool ready = false;
    for (auto end = std::chrono::steady_clock::now() + kLongWait; !ready && std::chrono::steady_clock::now() < end;) {
        kill(pid, SIGSTOP);
        ready = waitUntil([&] { return hasInputFocus(x.display, window.id) && loadingBeforeHalfWay(); },
                          std::chrono::milliseconds(200));
        if (!ready) {
            kill(pid, SIGCONT);
            pause(std::chrono::milliseconds(10));
        }
    }
    input.tapKey(XK_Escape);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    ASSERT_TRUE(ready) << "the window had no focus, or no progress line before half way";
    ExitReport report = waitForExit(std::chrono::minutes(5));
    EXPECT_TRUE(report.exitedWith(0)) << report.describe();
    EXPECT_EQ(report.out, "") << "it loaded every file before it ended";
}
