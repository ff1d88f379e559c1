// Enter opens the one selected document's file with the desktop's application, and nothing when
// more than one is selected; the name line follows the same rule.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "controller_fixture.h"
#include "scene/message_lines.h"
#include "scene/world_object.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// An xdg-open of the test's own first on the PATH: it appends the file it was given to a record.
struct RecordingOpener {
    std::string folder;
    std::string record;
    std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
    RecordingOpener() {
        std::string pattern = (fs::temp_directory_path() / "orrelan-enter-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        record = folder + "/record";
        files::writeFile(folder + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record + "'\n");
        fs::permissions(folder + "/xdg-open", fs::perms::owner_all);
        setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
    }
    ~RecordingOpener() {
        setenv("PATH", savedPath.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

using ControllerOpenTest = ControllerTest;

}  // namespace

TEST_F(ControllerOpenTest, EnterWithTwoDocumentsSelectedOpensNothingAndNamesNone) {
    RecordingOpener opener;
    WorldObject* first = addDocument(30, 10, -3);
    WorldObject* second = addDocument(30, 10, 3);
    first->sourcePath = "/pictures/first.png";
    second->sourcePath = "/pictures/second.png";

    selectByTick({first, second});
    ASSERT_EQ(controller.selected.size(), 2u);
    tapKey(13);
    controller.tick();
    EXPECT_EQ(scene.hudLines[kFileNameLine], "") << "a name line for two documents";

    // Then the second alone, which must be the only file the record holds.
    selectByTick({second});
    ASSERT_EQ(controller.selected.size(), 1u);
    EXPECT_EQ(scene.hudLines[kFileNameLine], "File: second.png");
    tapKey(13);
    // Every opener started has ended once its line is there and no child is left.
    const std::string children = "/proc/self/task/" + std::to_string(getpid()) + "/children";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(fs::exists(opener.record) && files::readFile(children).empty()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(files::readFile(opener.record), "/pictures/second.png\n");
}
