// Installed like a desktop program: `cmake --install` into a fresh prefix puts the desktop's files
// under share/, and the launcher on its bin/ started from another folder finds the run folder and
// starts the populated world.
#include "launched_world.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace e2e;

namespace {

// A temporary folder that goes with the test.
struct TempFolder {
    std::string path;
    TempFolder() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/orrelan-install-XXXXXX";
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// As for the program started directly: a sanitized build needs the GL driver kept loaded.
std::vector<std::string> launcherEnvironment() {
    std::string driver = ORRELAN_PROGRAM_PRELOAD;
    if (driver.empty() || std::getenv("LD_PRELOAD")) return {};
    return {"LD_PRELOAD=" + driver};
}

}  // namespace

using Install = WorldScenario;

TEST_F(Install, TheInstalledLauncherStartsThePopulatedWorldFromAnotherFolder) {
    TempFolder temp;
    ASSERT_FALSE(temp.path.empty()) << "no temporary folder";
    std::string prefix = temp.path + "/prefix";
    ChildProcess installing;
    SpawnOptions options;
    options.stdoutPath = temp.path + "/install.log";
    options.stderrPath = temp.path + "/install.err";
    installing.start({ORRELAN_CMAKE, "--install", ORRELAN_BUILD_DIR, "--prefix", prefix}, options);
    ASSERT_TRUE(installing.waitForExit(std::chrono::seconds(120))) << "cmake --install did not finish";
    ASSERT_TRUE(installing.status.exited && installing.status.code == 0)
        << installing.status.describe() << "\n" << files::readFile(options.stdoutPath) << files::readFile(options.stderrPath);

    // What the desktop finds under the prefix's share/: the menu entry, its icon, the metadata, the manual.
    for (const char* file : {"applications/orrelan-world.desktop", "icons/hicolor/16x16/apps/orrelan-world.png",
                             "icons/hicolor/256x256/apps/orrelan-world.png", "metainfo/orrelan-world.metainfo.xml",
                             "man/man1/orrelan-world.1.gz"})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/" + file)) << "not installed: " << file;

    expectLauncherStartsThePopulatedWorld(*this, prefix + "/bin/orrelan-world", launcherEnvironment());
}
