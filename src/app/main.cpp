// Process entry: builds the one application object and runs it.
#include <GL/glut.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/callbacks.h"
#include "app/command_line.h"
#include "app/kept_world.h"
#include "app/process_parts.h"
#include "app/world_app.h"
#include "assets/decode_pool.h"
#include "window/window_size.h"

int main(int argc, char** argv) {
    boundMallocArenas();
    // GLUT takes its own options, such as -display, out of argv and lowers argc, so the parser
    // after it sees only what is left.
    glutInit(&argc, argv);
    CommandLine commandLine = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), takeStartFolder());
    if (!commandLine.understood()) {
        std::fprintf(stderr, "orrelan-world: %s\n%s\n", commandLine.error.c_str(), kUsage);
        return kBadArgumentsStatus;
    }
    theApp = new WorldApp();
    theApp->commandLine = std::move(commandLine);
    if (!theApp->commandLine.documentPaths.empty()) {
        // Only a world of the user's own files keeps its arrangement.
        theApp->kept = new KeptWorld();
        // Opened before the first frame; renderFrame restores from it once the loading pass has
        // made the documents.
        theApp->kept->open(theApp->commandLine.givenPaths, theApp->commandLine.spelledPaths,
                           theApp->commandLine.fresh);
    }
    // startUp reads position and size to create the window and work out the aspect, so they are
    // set before run.
    theApp->windowX = 50;
    theApp->windowY = 50;
    WindowSize screen = screenSize();
    theApp->screenWidth = screen.width;
    theApp->screenHeight = screen.height;
    // Before run, since every orderly end goes through theProcess, whose finish finds the world to
    // save through this pointer.
    theProcess.begin(theApp);
    theApp->run();
    return 0;
}
