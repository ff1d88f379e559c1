// Frames at scale: one whole frame as the program draws it now against the
// landed drawing (landed_drawing.h), measured side by side in one run, for
// growing numbers of documents all in view and with nine in ten behind the
// camera. Writes the figures as a table for the plot of scripts/bench.sh.
#include <GL/gl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/loading_pass.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "landed_drawing.h"
#include "paired.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace bench {

namespace {

const int kSizes[] = {100, 300, 1000, 3000};
const int kFramesPerSample = 6;
const float kDistance = 80;

// Documents with their own textures, `behindEvery` > 0: that share of them
// (all but one in that many) spread over the view of a camera turned round.
void growTo(BenchWorld& world, int count, const DecodedImage& page, int behindEvery) {
    Camera turned = world.camera;
    turned.yaw += 180;
    for (int i = static_cast<int>(world.scene->objects.size()); i < count; ++i) {
        WorldObject* document = newDocumentWithTexture(&world.camera, page.upload(), true);
        bool behind = behindEvery > 0 && i % behindEvery != 0;
        placeInView(*document, behind ? turned : world.camera, static_cast<unsigned>(i), kDistance);
        world.scene->addObject(document);
    }
}

Sampler framesNow(BenchWorld& world) {
    return [&world] {
        pumpEvents();
        return secondsPerRun(kFramesPerSample, [&] { world.frame(); });
    };
}

Sampler framesLanded(BenchWorld& world) {
    return [&world] {
        pumpEvents();
        return secondsPerRun(kFramesPerSample, [&] {
            landed::renderFrame(world.app);
            glFinish();
        });
    };
}

struct Row {
    int documents;
    Paired inView, mostlyBehind;
};

void writeTable(const std::string& path, const std::vector<Row>& rows) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::perror(path.c_str());
        return;
    }
    std::fprintf(file, "# documents, frame ms: landed in view, now in view, landed 9/10 behind, now 9/10 behind\n");
    for (const Row& row : rows)
        std::fprintf(file, "%d %.3f %.3f %.3f %.3f\n", row.documents, row.inView.baselineSpread().median * 1e3,
                     row.inView.figureSpread().median * 1e3, row.mostlyBehind.baselineSpread().median * 1e3,
                     row.mostlyBehind.figureSpread().median * 1e3);
    std::fclose(file);
}

}  // namespace

void benchScale(const Options& options) {
    printHeading("Frames at scale: renderFrame now against the landed drawing of the same world");
    InFolder runFolder(options.worldFolder);
    std::vector<Row> rows;
    for (int behindEvery : {0, 10}) {
        BenchWorld world;  // one world at a time: 3,000 textures of its own
        DecodedImage page;  // after the world, which starts the image library
        page.load(kDocumentImage);
        for (int size : kSizes) {
            growTo(world, size, page, behindEvery);
            world.frame();  // warm
            landed::renderFrame(world.app);
            char figure[120], baseline[120];
            std::snprintf(figure, sizeof figure, "%d documents%s, now", size, behindEvery ? ", 9 in 10 behind" : " in view");
            std::snprintf(baseline, sizeof baseline, "landed drawing");
            double target = size == 3000 ? (behindEvery ? 0.35 : 0.7) : 0;
            Paired paired = measurePaired(figure, baseline, options.repetitions, framesNow(world), framesLanded(world));
            printPaired(paired, kMilliseconds, target);
            if (behindEvery == 0) {
                rows.push_back(Row{size, paired, Paired()});
            } else {
                for (Row& row : rows)
                    if (row.documents == size) row.mostlyBehind = paired;
            }
        }
    }
    if (!options.table.empty()) writeTable(options.table, rows);
}

}  // namespace bench
