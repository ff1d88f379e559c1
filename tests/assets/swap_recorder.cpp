// The test binary's own glutSwapBuffers takes precedence over the GLUT
// library's for every caller linked into it; it forwards to the real one.
#include "swap_recorder.h"

#include <GL/freeglut.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

SwapRecorder* active = nullptr;

using SwapFunction = void (*)();

SwapFunction realSwap() {
    static SwapFunction real = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    if (!real) {
        std::fprintf(stderr, "SwapRecorder: GLUT's glutSwapBuffers not found\n");
        std::abort();
    }
    return real;
}

}  // namespace

SwapRecorder::SwapRecorder() { active = this; }

SwapRecorder::~SwapRecorder() { active = nullptr; }

extern "C" void glutSwapBuffers() {
    if (active) {
        active->swaps += 1;
        if (active->beforeSwap) active->beforeSwap();
    }
    realSwap()();
}
