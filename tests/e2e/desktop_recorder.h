// A private desktop set-up under a folder of the test's own: the default application for one
// MIME type is a script that records the arguments it is started with, one a line, so that a
// test sees what Enter handed to xdg-open.
#pragma once

#include <string>
#include <vector>

namespace e2e {

void registerRecorder(const std::string& root, const std::string& mimeType, const std::string& record);

// The data and configuration homes under root, no desktop environment named, so xdg-open goes by
// the MIME type's default application and says what it does on standard error. `dataDirs` is
// added after root's own data folder (the system's MIME database, "/usr/share", say).
std::vector<std::string> privateDesktopEnvironment(const std::string& root, const std::string& dataDirs = "");

}  // namespace e2e
