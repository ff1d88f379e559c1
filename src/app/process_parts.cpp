#include "app/process_parts.h"

#include <IL/il.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

#include "app/kept_world.h"
#include "app/world_app.h"
#include "assets/decode_pool.h"
#include "assets/full_texture_loader.h"
#include "assets/image_decode.h"
#include "assets/texture_cache.h"
#include "assets/texture_registry.h"
#include "input/desktop_opener.h"

// Last: Xlib's macros (None, Bool...) would change the names above.
#include <X11/Xlib.h>

ProcessParts theProcess;

namespace {

// Xlib's own handler would exit() past the save; it must not return either.
int onDisplayLost(Display*) {
    if (theProcess.ending) std::_Exit(1);  // lost while the exit handlers ran: nothing is left to do
    std::fputs("orrelan-world: the connection to the X server was lost\n", stderr);
    theProcess.end(1);
}

// A decode in flight holds DevIL: it is left as it is for the exit to take,
// and no other decode can begin.
void endImageLibrary() {
    if (devilMutex().try_lock()) ilShutDown();  // held to the exit
}

}  // namespace

void ProcessParts::begin(WorldApp* world) {
    app = world;
    textures = &theTextureRegistry();
    decodedFiles = &theTextureCache();
    fullTextureLoader = &theFullTextureLoader();
    signals.open();
    installChildReaper();
    XSetIOErrorHandler(onDisplayLost);
    begun = true;
}

// Each step needs the ones after it: the save reads the scene, whose
// documents' textures are the registry's; the worker decodes for the
// registry; the registry's records hold the cache's chains.
bool ProcessParts::finish() {
    ending = true;
    signals.ending();  // a signal from now on ends the process at once
    bool saved = true;
    if (app && app->kept && app->scene && app->camera) saved = app->kept->saveNow(*app->scene, *app->camera);
    // Either may leave a decode running; both are told to stop first.
    const bool overviewsEnded = endDecodePool();
    workerLeft = !endFullTextureLoader() || !overviewsEnded;
    fullTextureLoader = nullptr;
    endTextureRegistry();
    textures = nullptr;
    endTextureCache();
    decodedFiles = nullptr;
    endImageLibrary();
    std::fflush(nullptr);
    return saved;
}

void ProcessParts::end(int status) {
    const bool saved = finish();
    if (!saved && status == 0) status = 1;
    if (workerLeft) _exit(status);  // standard output and error were flushed by finish
    std::exit(status);
}

void ProcessParts::endOnSignal() {
    if (int signal = signals.take()) end(128 + signal);
}
