// Frames at scale: one whole frame as the program draws it now against the
// drawing of before (today_drawing.h: each document from its own list with
// its own copy of the image) and against the landed drawing (landed_drawing.h:
// immediate mode, every object drawn), measured side by side in one run, for
// 100 to 10,000 documents all in view and with nine in ten behind the
// camera. The frames now and before are compared pixel for pixel. Writes the
// figures as a table for the plot of scripts/bench.sh.
#include <GL/gl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/light_rig.h"
#include "assets/loading_pass.h"
#include "assets/texture_loader.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "landed_drawing.h"
#include "paired.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "today_drawing.h"

namespace bench {

namespace {

const int kSizes[] = {100, 300, 1000, 3000, 10000};
const float kDistance = 80;

int framesPerSample(int documents) { return documents >= 10000 ? 2 : documents >= 3000 ? 3 : 6; }

// The run folder's page at half its size (128x128): 10,000 copies of it, as
// the drawing of before holds them, fit in memory.
DecodedImage halfPage() {
    DecodedImage page, half;
    page.load(kDocumentImage);
    half.width = page.width / 2;
    half.height = page.height / 2;
    half.rgb.resize(static_cast<size_t>(half.width) * half.height * 3);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x)
            for (int c = 0; c < 3; ++c)
                half.rgb[(static_cast<size_t>(y) * half.width + x) * 3 + c] =
                    page.rgb[(static_cast<size_t>(2 * y) * page.width + 2 * x) * 3 + c];
    return half;
}

// Documents sharing `shared` now; the drawing of before gets a copy of its own for each.
void growTo(BenchWorld& world, today::Drawing& before, int count, GLuint shared, const DecodedImage& page,
            int behindEvery) {
    Camera turned = world.camera;
    turned.yaw += 180;
    for (int i = static_cast<int>(world.scene->objects.size()); i < count; ++i) {
        WorldObject* document = newDocumentWithTexture(&world.camera, shared, false);
        bool behind = behindEvery > 0 && i % behindEvery != 0;
        placeInView(*document, behind ? turned : world.camera, static_cast<unsigned>(i), kDistance);
        world.scene->addObject(document);
        before.addDocument(*document, page.upload());
    }
}

Sampler framesOf(int frames, std::function<void()> frame) {
    return [frames, frame] {
        pumpEvents();
        return secondsPerRun(frames, [&] {
            frame();
            glFinish();
        });
    };
}

std::vector<unsigned char> screen() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> pixels(static_cast<size_t>(viewport[2]) * viewport[3] * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The frame's 3D part drawn by `drawScene`, read back before any swap.
std::vector<unsigned char> sceneDrawnBy(BenchWorld& world, const std::function<void()>& drawScene) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    world.camera.applyView();
    world.app.lights->sendPositions();
    glPolygonMode(GL_BACK, GL_LINE);
    drawScene();
    glPolygonMode(GL_BACK, GL_FILL);
    glPopMatrix();
    return screen();
}

// Pixels whose colour differs between the world drawn now and before.
size_t differingPixels(BenchWorld& world, today::Drawing& before) {
    std::vector<unsigned char> now = sceneDrawnBy(world, [&] { world.scene->render(); });
    std::vector<unsigned char> then = sceneDrawnBy(world, [&] { before.renderScene(*world.scene); });
    size_t differing = 0;
    for (size_t i = 0; i < now.size(); i += 4)
        differing += now[i] != then[i] || now[i + 1] != then[i + 1] || now[i + 2] != then[i + 2] ||
                     now[i + 3] != then[i + 3];
    return differing;
}

struct Row {
    int documents;
    double now[2], before[2], landed[2];  // medians in ms, in view and 9 in 10 behind
};

void writeTable(const std::string& path, const std::vector<Row>& rows) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::perror(path.c_str());
        return;
    }
    std::fprintf(file, "# documents, frame ms: in view landed, before, now; 9/10 behind landed, before, now\n");
    for (const Row& row : rows)
        std::fprintf(file, "%d %.3f %.3f %.3f %.3f %.3f %.3f\n", row.documents, row.landed[0], row.before[0],
                     row.now[0], row.landed[1], row.before[1], row.now[1]);
    std::fclose(file);
}

}  // namespace

void benchScale(const Options& options) {
    printHeading("Frames at scale: renderFrame now, the drawing before (own lists and textures), the landed drawing");
    InFolder runFolder(options.worldFolder);
    std::vector<Row> rows;
    for (int size : kSizes) rows.push_back(Row{size, {0, 0}, {0, 0}, {0, 0}});
    for (int view = 0; view < 2; ++view) {
        int behindEvery = view == 0 ? 0 : 10;
        BenchWorld world;  // one world at a time
        today::Drawing before;
        DecodedImage page = halfPage();  // after the world, which starts the image library
        GLuint shared = page.upload();
        for (size_t k = 0; k < rows.size(); ++k) {
            int size = rows[k].documents;
            growTo(world, before, size, shared, page, behindEvery);
            world.frame();  // warm
            before.renderFrame(world.app);
            landed::renderFrame(world.app);
            int frames = framesPerSample(size);
            auto s = measureInterleaved(options.repetitions,
                                        {framesOf(frames, [&] { world.app.renderFrame(); }),
                                         framesOf(frames, [&] { before.renderFrame(world.app); }),
                                         framesOf(frames, [&] { landed::renderFrame(world.app); })});
            char figure[120];
            const char* where = behindEvery ? ", 9 in 10 behind" : " in view";
            std::snprintf(figure, sizeof figure, "%d documents%s, now", size, behindEvery ? ", 9 in 10 behind" : " in view");
            double target = behindEvery ? 0 : size == 3000 ? 0.47 : size == 10000 ? 0.45 : 0;
            Paired againstBefore = pairOf(figure, "the drawing before (own lists and textures)", s[0], s[1]);
            printPaired(againstBefore, kMilliseconds, target);
            printPaired(pairOf(figure, "landed drawing", s[0], s[2]), kMilliseconds);
            char note[160];
            std::snprintf(note, sizeof note, "%d documents%s: %zu pixels differ between the frame now and before", size,
                          where, differingPixels(world, before));
            printNote(note);
            rows[k].now[view] = spreadOf(s[0]).median * 1e3;
            rows[k].before[view] = spreadOf(s[1]).median * 1e3;
            rows[k].landed[view] = spreadOf(s[2]).median * 1e3;
        }
        glDeleteTextures(1, &shared);
    }
    if (!options.table.empty()) writeTable(options.table, rows);
}

}  // namespace bench
