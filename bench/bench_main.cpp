// orrelan-bench [--repetitions N] [--only GROUP] [--table FILE]
// GROUP: startup, frames, memory, memory-textures, memory-objects, memory-cycles, memory-long-use, picking,
//        selection, cache, pacing, collections, identity, scale, history, keeping, programs (only when named)
// FILE: where the scale group writes its figures for the plot
// Runs in a real GL window; meant for a private display (scripts/bench.sh).
#include <GL/glut.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench_world.h"
#include "benchmarks.h"

namespace bench {
// Declared here because benchmarks.h does not list these two. The signatures must match the
// definitions in the named files, or the program will not link.
void benchCollections(const Options& options);  // collection_bench.cpp
void benchIdentity(const Options& options);     // identity_bench.cpp
}

namespace {

// Reads line by line up to the first "model name" entry, so the first processor listed stands for
// the whole machine. The value begins two characters after the colon, past the space: "model name
// : X" gives "X". If the file cannot be opened, the first getline fails and the result is
// "unknown".
std::string cpuModel() {
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

// Needs the window open and its context current, because glGetString has nothing to report without
// one.
void printMachine() {
    // The zeros are what gets printed if getloadavg cannot supply the figures.
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("machine: %s, %ld cores, load %.2f %.2f %.2f\n", cpuModel().c_str(), sysconf(_SC_NPROCESSORS_ONLN),
                load[0], load[1], load[2]);
    std::printf("GL: %s | %s | %s\n", glGetString(GL_VENDOR), glGetString(GL_RENDERER), glGetString(GL_VERSION));
    std::printf("window: %dx%d\n", glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    std::printf("figures: median [smallest .. largest] over n interleaved repetitions; ratios pair each figure\n"
                "with the baseline measured next to it\n");
}

}  // namespace

int main(int argc, char** argv) {
    bench::Options options;
    options.worldFolder = ORRELAN_WORLD_DATA;
    // Comes before the parsing below because glutInit takes the options it recognises out of argc
    // and argv, leaving the loop the rest.
    bench::openBenchWindow(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        // The check on i + 1 sends an option that comes last, without its value, to the usage text
        // and exit code 2. The ++i in each branch consumes the value so that it is not parsed as
        // an option.
        if (!std::strcmp(argv[i], "--repetitions") && i + 1 < argc)
            options.repetitions = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            options.only = argv[++i];
        else if (!std::strcmp(argv[i], "--table") && i + 1 < argc)
            options.table = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--repetitions N] [--only startup|frames|memory|memory-textures|memory-objects|"
                         "memory-cycles|memory-long-use|picking|selection|cache|pacing|collections|identity|scale|history|keeping|sky|programs] [--table FILE]\n", argv[0]);
            return 2;
        }
    }
    printMachine();
    auto wanted = [&](const char* group) { return options.only.empty() || options.only == group; };
    if (wanted("startup")) bench::benchStartUp(options);
    if (wanted("frames")) bench::benchFrames(options);
    // Matches by prefix, so "memory" and longer names such as "memory-cycles" all lead here, with
    // the full name passed on in options.
    if (options.only.empty() || options.only.rfind("memory", 0) == 0) bench::benchMemory(options);
    if (wanted("picking")) bench::benchPicking(options);
    if (wanted("selection")) bench::benchSelection(options);
    if (wanted("cache")) bench::benchCache(options);
    if (wanted("collections")) bench::benchCollections(options);
    if (wanted("identity")) bench::benchIdentity(options);
    if (wanted("pacing")) bench::benchPacing(options);
    if (options.only == "sky") bench::benchSkyClear(options);  // only when named: run at 1920x1080
    if (wanted("scale")) bench::benchScale(options);
    if (wanted("history")) bench::benchHistory(options);
    if (wanted("keeping")) bench::benchKeeping(options);
    // Compared directly instead of through wanted, which is also true when no group is named and
    // would add this group to every full run.
    if (options.only == "programs") bench::benchPrograms(options);
    return 0;
}
