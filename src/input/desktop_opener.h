// Opening a file with the desktop's default application, through xdg-open,
// without waiting for it.
#pragma once

#include <string>
#include <vector>

// Starts `argv` (argv[0] looked up on the PATH) with the world's environment,
// in a process group of its own, no shell in between: every argument reaches
// it byte for byte. Its end is reaped when it comes, by a SIGCHLD handler that
// waits only for the processes started here. False, with the reason in
// `error`, when it cannot be started.
bool startDetached(const std::vector<std::string>& argv, std::string* error);

// The SIGCHLD handler that reaps them; startDetached installs it too.
void installChildReaper();

// startDetached of xdg-open with the one file.
bool openWithDesktop(const std::string& path, std::string* error);
