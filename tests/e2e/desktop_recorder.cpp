/*
 * Writes a script, a desktop entry that starts it and a defaults list naming that entry, then
 * builds the environment that leads lookups to them; both functions need the same root.
 */
#include "desktop_recorder.h"

#include <filesystem>

#include "test_files.h"

namespace fs = std::filesystem;

namespace e2e {

void registerRecorder(const std::string& root, const std::string& mimeType, const std::string& record) {
    std::string recorder = root + "/record-arguments";
    // The arguments go to a .part file, renamed once complete, so a test waiting for the record to
    // exist never reads half of it.
    files::writeFile(recorder, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                                   ".part'\nmv '" + record + ".part' '" + record + "'\n");
    fs::permissions(recorder, fs::perms::owner_all);
    fs::create_directories(root + "/data/applications");
    files::writeFile(root + "/data/applications/orrelan-test-recorder.desktop",
                     "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder + " %f\nMimeType=" +
                         mimeType + ";\n");
    fs::create_directories(root + "/config");
    files::writeFile(root + "/config/mimeapps.list",
                     "[Default Applications]\n" + mimeType + "=orrelan-test-recorder.desktop\n");
}

std::vector<std::string> privateDesktopEnvironment(const std::string& root, const std::string& dataDirs) {
    // Empty values override what the test run's own desktop session would pass on. With root /t
    // and dataDirs /usr/share, XDG_DATA_DIRS is /t/data:/usr/share; an empty dataDirs adds no
    // colon.
    return {"XDG_DATA_HOME=" + root + "/data",
            "XDG_DATA_DIRS=" + root + "/data" + (dataDirs.empty() ? "" : ":" + dataDirs),
            "XDG_CONFIG_HOME=" + root + "/config", "XDG_CONFIG_DIRS=" + root + "/config", "XDG_CURRENT_DESKTOP=",
            "DESKTOP_SESSION=", "KDE_FULL_SESSION=", "GNOME_DESKTOP_SESSION_ID=", "BROWSER=",
            "XDG_UTILS_DEBUG_LEVEL=3"};
}

}  // namespace e2e
