// ProcessParts: the parts of the program that belong to the process rather
// than to one object (the texture registry, the cache of decoded files, the
// full-texture worker, the overview decoders, DevIL, the kept world's save, the desktop opener's
// reaper, the signal pipe), begun and ended here and nowhere else. Every way
// of ending (Escape, "Exit", a closed window, a lost X server, a signal)
// goes through `end`, so the order is the one written in it.
#pragma once

#include "app/signal_pipe.h"

struct FullTextureLoader;
struct TextureCache;
struct TextureRegistry;
struct WorldApp;

struct ProcessParts {
    WorldApp* app = nullptr;  // whose kept world is saved first; set by begin
    TextureRegistry* textures = nullptr;
    TextureCache* decodedFiles = nullptr;
    FullTextureLoader* fullTextureLoader = nullptr;
    SignalPipe signals;
    bool begun = false;
    bool ending = false;  // finish has begun: GLUT's exit handler closing the window must not end again
    bool workerLeft = false;  // finish left a decode running: no exit handler may run beside it

    void begin(WorldApp* world);
    // Saves the arrangement, stops the full-texture worker without waiting
    // for a decode in flight, frees the registry, the cache and DevIL. False
    // when the save failed (said on standard error).
    bool finish();
    // finish, then exit with `status`, made 1 if the save failed. With a
    // decode left running the process ends at once (_exit): the libraries'
    // exit handlers would tear down what the decode still uses.
    [[noreturn]] void end(int status);
    // From the main loop: a signal that arrived ends the program with
    // 128 + its number.
    void endOnSignal();
};

// The one record, reached by the GLUT callbacks.
extern ProcessParts theProcess;
