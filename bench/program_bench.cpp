// The program against an earlier build of it, side by side: each sample is a
// fresh process of orrelan-world-sample built from this tree or from the
// earlier tree (ORRELAN_BASELINE_TREE), run in turn, the one to go first
// alternating. Resident memory at start with photographs as the document
// image and with the run folder's, "Add 20 Children", start-up, and resident
// memory after long use, back at the start-up count.
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_world.h"
#include "benchmarks.h"
#include "paired.h"

namespace bench {

namespace {

using Figures = std::map<std::string, double>;

Figures runSample(const std::string& program, const std::string& arguments) {
    Figures figures;
    std::string command = program + " " + arguments + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return figures;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream words(line);
        std::string word, name;
        words >> word;
        if (word != "sample") continue;
        double value;
        while (words >> name >> value) figures[name] = value;
    }
    pclose(pipe);
    return figures;
}

struct Runs {
    std::vector<Figures> now, before;
};

Runs runBoth(const std::string& arguments, int repetitions, const char* baseline) {
    Runs runs;
    for (int i = 0; i < repetitions; ++i) {
        bool nowFirst = i % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            bool current = (turn == 0) == nowFirst;
            if (!current && !baseline) continue;
            (current ? runs.now : runs.before).push_back(runSample(current ? ORRELAN_WORLD_SAMPLE : baseline, arguments));
        }
    }
    return runs;
}

std::vector<double> column(const std::vector<Figures>& samples, const std::string& name, double scale = 1) {
    std::vector<double> values;
    for (const Figures& figures : samples) values.push_back(figures.count(name) ? figures.at(name) * scale : 0);
    return values;
}

const Unit kMebibytes{"MiB", 1.0 / 1048576};
const Unit kSeconds{"s", 1};

void printAgainst(const Runs& runs, const std::string& what, const std::string& name, const Unit& unit,
                  double target) {
    if (runs.before.empty()) {
        printPaired(pairOf(what + ", now", "(no earlier build)", column(runs.now, name), column(runs.now, name)), unit,
                    0);
        return;
    }
    printPaired(pairOf(what + ", now", what + ", before", column(runs.now, name), column(runs.before, name)), unit,
                target);
}

void printPhotoFigures(const Runs& runs, double startUpTarget) {
    printAgainst(runs, "resident at start", "resident_start", kMebibytes, 0);
    printAgainst(runs, "\"Add 20 Children\", resident growth", "add20_bytes", kMebibytes, 0);
    printAgainst(runs, "\"Add 20 Children\"", "add20_s", kMilliseconds, 0);
    printAgainst(runs, "start-up (loading pass and first frame)", "startup_s", kSeconds, startUpTarget);
}

}  // namespace

void benchPrograms(const Options& options) {
#ifdef ORRELAN_WORLD_SAMPLE_BASELINE
    const char* baseline = ORRELAN_WORLD_SAMPLE_BASELINE;
#else
    const char* baseline = nullptr;
    printNote("no earlier build given (ORRELAN_BASELINE_TREE): figures now only");
#endif
    int repetitions = options.repetitions > 5 ? 5 : options.repetitions;
    std::string world = options.worldFolder;

    printHeading("The program before and now: 1920x1080 photograph as images/doc2.jpg");
    printPhotoFigures(runBoth(world + " --photo 1920x1080", repetitions, baseline), 0.2);

    // Before, this photograph took 4.4 GB at start: more than one experiment
    // may take on the shared machines, so it runs now only.
    printHeading("The program now: 3840x2400 photograph as images/doc2.jpg");
    printPhotoFigures(runBoth(world + " --photo 3840x2400", repetitions, nullptr), 0);

    printHeading("The program before and now: the run folder's data, and 1,000 random actions");
    Runs plain = runBoth(world + " --long-use 1000", repetitions, baseline);
    printAgainst(plain, "resident at start", "resident_start", kMebibytes, 0);
    printAgainst(plain, "start-up (loading pass and first frame)", "startup_s", kMilliseconds, 0);
    printAgainst(plain, "resident after long use, back to the start count", "resident_long_use", kMebibytes, 0);
    for (const auto* samples : {&plain.now, &plain.before}) {
        if (samples->empty()) continue;
        std::vector<double> after = column(*samples, "resident_long_use"), start = column(*samples, "resident_start");
        printPaired(pairOf(samples == &plain.now ? "  after long use, now" : "  after long use, before",
                           "resident at start", after, start),
                    kMebibytes, samples == &plain.now ? 1.3 : 0);
    }
}

}  // namespace bench
