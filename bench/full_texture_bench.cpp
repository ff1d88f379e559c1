// orrelan-full-textures [COUNT [WIDTHxHEIGHT]] [--repetitions N]: the time for the full textures of
// COUNT close photographs (20 of 3840x2400 by default, generated once under
// /tmp/orrelan-photos-WIDTHxHEIGHT/) to arrive at the GL thread: every one queued at once, as a
// frame with all of them standing large plans them, and taken as the frame loop takes them, from
// the loader's pool beside a loader of one worker, rounds alternating, in one run. The uploads,
// the same for both on the GL thread, are not part of it.
#include <IL/il.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "assets/full_texture_loader.h"
#include "assets/texture_loader.h"
#include "photo_image.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds until every job's result was taken; false when one failed.
bool timeArrivals(unsigned threads, const std::vector<LevelJob>& jobs, double& seconds) {
    FullTextureLoader loader(threads);
    const Clock::time_point start = Clock::now();
    loader.replaceQueue(jobs);
    std::size_t arrived = 0;
    bool decoded = true;
    while (arrived < jobs.size()) {
        for (const LevelResult& result : loader.takeFinished()) {
            decoded = decoded && result.decoded;
            ++arrived;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the frame loop's tick, roughly
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return decoded;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int count = 20, width = 3840, height = 2400, repetitions = 5;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc)
            repetitions = std::max(1, std::atoi(argv[++i]));
        else if (positional++ == 0)
            count = std::max(1, std::atoi(argv[i]));
        else if (std::sscanf(argv[i], "%dx%d", &width, &height) != 2) {
            std::fprintf(stderr, "usage: %s [COUNT [WIDTHxHEIGHT]] [--repetitions N]\n", argv[0]);
            return 2;
        }
    }
    ilInit();
    std::vector<LevelJob> jobs;
    for (const std::string& path : bench::photoFiles(count, width, height)) {
        LevelJob job;
        job.serial = jobs.size() + 1;
        job.stamp.read(path.c_str());
        job.sideLimit = std::min(kDocumentTextureSideLimit, kTextureSideLimit);
        jobs.push_back(job);
    }
    const unsigned pool = fullTextureThreadCount();
    std::vector<double> alone, pooled;
    for (int round = 0; round < repetitions; ++round) {
        double seconds = 0;
        for (unsigned threads : round % 2 ? std::vector<unsigned>{pool, 1} : std::vector<unsigned>{1, pool}) {
            if (!timeArrivals(threads, jobs, seconds)) {
                std::fprintf(stderr, "a full texture failed to decode\n");
                return 1;
            }
            (threads == 1 ? alone : pooled).push_back(seconds);
        }
    }
    const double one = median(alone), many = median(pooled);
    std::printf("%d x %dx%d, full textures at %d: one worker %.3f s, %u workers %.3f s, ratio %.2f "
                "(medians of %d rounds, on %u cores)\n",
                count, width, height, jobs.front().sideLimit, one, pool, many, many / one, repetitions,
                std::thread::hardware_concurrency());
    return 0;
}
