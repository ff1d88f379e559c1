// orrelan-photo-folder COUNT WIDTHxHEIGHT [--one-image | --texts N | --with-pdfs] [--no-devil]: a world of COUNT
// generated photographs opened as the user's files, in a fresh process so that
// its resident memory is its own. Prints the time to the first world frame
// beside DevIL's decoding of the same files alone (measured before and after
// it in the same run), the resident memory and its peak, and a frame at rest
// looking over all of them (--no-devil: without DevIL's decode). --one-image:
// COUNT documents of one file. Documents far off show their far levels, nearer
// ones their overviews (read from the shared thumbnails where they are valid:
// run it twice in one XDG_CACHE_HOME for a second opening); the time until every document standing
// large has its full texture is printed too, and so is the memory after the
// camera has stood close before each of the first documents in turn (at most
// 120), which fills the full textures' budget. --texts N: N text files of
// 200 lines of code beside the photographs, each shown as a printed page.
// --with-pdfs: COUNT PDFs of ten A4 pages of text-like bars beside the
// photographs (under /tmp/orrelan-pdfs/), each drawn by its first page.
// The files are made once and kept under /tmp/orrelan-photos-WIDTHxHEIGHT/:
// eight landscapes of distinct noise, copied to distinct files.
#include <IL/il.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/decode_pool.h"
#include "assets/fill_in.h"
#include "assets/loading_pass.h"
#include "assets/texture_registry.h"
#include "bench_world.h"
#include "pdf_files.h"
#include "photo_image.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Ten A4 pages of 40 lines of word-like bars each, different per file.
std::string textLikePdf(int seed) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    unsigned state = 2166136261u ^ unsigned(seed);
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int page = 0; page < 10; ++page) {
        std::string content = "0.1 0.1 0.1 rg\n";
        for (int line = 0; line < 40; ++line) {
            int x = 60;
            while (x < 520) {
                const int word = 12 + int(next() % 50);
                content += std::to_string(x) + " " + std::to_string(780 - line * 18) + " " + std::to_string(word) +
                           " 9 re f\n";
                x += word + 6;
            }
        }
        const int first = int(objects.size()) + 1;
        kids += std::to_string(first) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                          std::to_string(first + 1) + " 0 R >>");
        objects.push_back(files::pdfStream("", content));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count 10 >>";
    return files::pdfOf(objects);
}

std::vector<std::string> pdfFiles(int count) {
    const fs::path folder = "/tmp/orrelan-pdfs";
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "paper-%05d.pdf", i);
        const fs::path file = folder / name;
        if (!fs::exists(file)) std::ofstream(file, std::ios::binary) << textLikePdf(i);
        files.push_back(file);
    }
    return files;
}

std::vector<std::string> textFiles(int count) {
    const fs::path folder = "/tmp/orrelan-texts";
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        const fs::path file = folder / ("source-" + std::to_string(i) + ".c");
        if (!fs::exists(file)) {
            std::ofstream out(file);
            for (int line = 0; line < 200; ++line)
                out << "\tint value" << line << " = compute(" << i << ", " << line
                    << "); /* a line of code as a source file has them */\n";
        }
        files.push_back(file);
    }
    return files;
}

double decodeAlone(const std::vector<std::string>& files) {
    Clock::time_point start = Clock::now();
    for (const std::string& file : files) {
        ILuint image;
        ilGenImages(1, &image);
        ilBindImage(image);
        if (!ilLoadImage(file.c_str())) std::fprintf(stderr, "DevIL cannot decode %s\n", file.c_str());
        ilDeleteImages(1, &image);
    }
    return secondsSince(start);
}

std::size_t heldFullTextures() { return theTextureRegistry().heldFullTextureCount(); }

std::size_t heldOverviews() { return theTextureRegistry().heldOverviewCount(); }

double statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field));
    return 0;
}

// Every document in view: the camera high above the middle of the grid of
// places, looking down at it.
void lookOverAll(bench::BenchWorld& world) {
    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
    for (WorldObject* object : world.scene->objects) {
        if (object->kind != ObjectKind::Document) continue;
        minX = std::min(minX, object->x), maxX = std::max(maxX, object->x);
        minZ = std::min(minZ, object->z), maxZ = std::max(maxZ, object->z);
    }
    const float span = std::max(maxX - minX, maxZ - minZ);
    world.camera.x = (minX + maxX) / 2;
    world.camera.z = minZ - span * 0.3f;
    world.camera.y = span * 0.5f + 20;
    world.camera.yaw = 90;
    world.camera.pitch = -45;
}

// Frames as the application draws them, each upload followed by the frame
// that shows it, until no full texture planned is still to come.
void settleFullTextures(bench::BenchWorld& world) {
    TextureRegistry& registry = theTextureRegistry();
    world.frame();
    while (registry.levelsPending()) {
        bench::pumpEvents();
        if (registry.uploadFinishedLevels())
            world.frame();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!registry.levelsPending()) world.frame();  // may plan more
    }
}

std::vector<WorldObject*> documentsOf(bench::BenchWorld& world) {
    std::vector<WorldObject*> documents;
    for (WorldObject* object : world.scene->objects)
        if (object->kind == ObjectKind::Document) documents.push_back(object);
    return documents;
}

// The camera 5 units before each document in turn, looking at it: it fills
// most of the screen's height.
double walkPast(bench::BenchWorld& world, std::size_t count) {
    std::vector<WorldObject*> documents = documentsOf(world);
    count = std::min(count, documents.size());
    Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < count; ++i) {
        world.camera.x = documents[i]->x;
        world.camera.y = documents[i]->y;
        world.camera.z = documents[i]->z - 5;
        world.camera.yaw = 90;
        world.camera.pitch = 0;
        settleFullTextures(world);
    }
    return secondsSince(start);
}

// The world as the program opens a folder: drawn at once, its documents in
// place and waiting, then filled in frame by frame; the frames' times meanwhile.
// Watched (the default), a frame comes as the program's tick finds overviews
// ready; moving (--moving), frames come back to back, as while the person
// moves the camera.
int fillInRun(bench::BenchWorld& world, const std::vector<std::string>& documents, int width, int height,
              bool moving) {
    bench::InFolder inWorld(ORRELAN_WORLD_DATA);
    Clock::time_point start = Clock::now();
    loadSkyTextures(*world.scene);
    placeFillingWorld(*world.scene, documents);
    theFillIn().start(world.camera);
    world.frame();
    const double toFirstFrame = secondsSince(start);
    std::vector<double> frames;
    while (theFillIn().active()) {
        if (!moving) {
            if (!theFillIn().nextIsReady()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(world.app.timerIntervalMs));
                continue;
            }
            world.app.fillInOnlyFrame = true;
        }
        Clock::time_point frameStart = Clock::now();
        world.frame();
        frames.push_back(secondsSince(frameStart) * 1000);
        bench::pumpEvents();
    }
    const double toAllIn = secondsSince(start);
    world.frame();
    std::sort(frames.begin(), frames.end());
    auto at = [&](double share) { return frames.empty() ? 0.0 : frames[std::size_t(share * (frames.size() - 1))]; };
    std::printf("%zu x %dx%d filling in %s, %.0f ms of uploads a frame: first frame with every document in place %.3f s, every overview in %.2f s; "
                "%zu frames while loading: median %.1f ms, 95th %.1f ms, longest %.1f ms\n",
                documents.size(), width, height, moving ? "while moving" : "watched",
                moving ? world.app.fillInBudgetMs : world.app.fillInAtRestBudgetMs, toFirstFrame, toAllIn, frames.size(), at(0.5), at(0.95), at(1.0));
    std::printf("  textures %zu; resident after every overview %.0f MiB\n", theTextureRegistry().textureCount(),
                bench::residentBytes() / 1048576);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    boundMallocArenas();  // as the program does, before the GL context starts its threads
    bench::openBenchWindow(&argc, argv);
    int width = 0, height = 0;
    if (argc < 3 || std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: %s COUNT WIDTHxHEIGHT [--one-image | --texts N | --with-pdfs] [--no-devil | --fill-in [BUDGET_MS] [--moving]]\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const bool oneImage = argc > 3 && !std::strcmp(argv[3], "--one-image");
    // --no-devil: without DevIL's decode beside it, for the large worlds and a second opening.
    const bool devilBeside = std::none_of(argv + 3, argv + argc, [](const char* a) { return !std::strcmp(a, "--no-devil"); });
    const bool withPdfs = argc > 3 && !std::strcmp(argv[3], "--with-pdfs");
    // --fill-in: the world drawn at once and filled in, as the program opens it.
    const bool fillIn = std::any_of(argv + 3, argv + argc, [](const char* a) { return !std::strcmp(a, "--fill-in"); });
    ilInit();
    std::vector<std::string> files = bench::photoFiles(oneImage ? 1 : count, width, height);
    if (oneImage) files.assign(count, files[0]);
    const int texts = argc > 4 && !std::strcmp(argv[3], "--texts") ? std::atoi(argv[4]) : 0;
    if (fillIn) {
        bench::BenchWorld world;
        const bool moving = std::any_of(argv + 3, argv + argc, [](const char* a) { return !std::strcmp(a, "--moving"); });
        for (int a = 3; a + 1 < argc; ++a)
            if (!std::strcmp(argv[a], "--fill-in") && std::atof(argv[a + 1]) > 0)
                (moving ? world.app.fillInBudgetMs : world.app.fillInAtRestBudgetMs) = std::atof(argv[a + 1]);
        return fillInRun(world, files, width, height, moving);
    }

    bench::BenchWorld world;  // before the first decode: its resident memory is the baseline's
    const double before =
        devilBeside ? decodeAlone(std::vector<std::string>(files.begin(), files.begin() + (oneImage ? 1 : count))) : 0;
    const double residentBefore = bench::residentBytes();
    const std::size_t photographs = files.size();
    if (withPdfs)
        for (const std::string& pdf : pdfFiles(count)) files.push_back(pdf);
    bench::InFolder inWorld(ORRELAN_WORLD_DATA);
    // What the loading pass's progress frame costs alone, one per file.
    Clock::time_point framesStart = Clock::now();
    for (int i = 0; i < 100; ++i) drawProgressScreen(kLoadingCaption, i / 100.0f);
    const double progressFrame = secondsSince(framesStart) / 100;
    Clock::time_point start = Clock::now();
    loadSkyTextures(*world.scene);
    std::vector<std::string> documents = files;
    for (const std::string& text : textFiles(texts)) documents.push_back(text);
    runLoadingPass(*world.scene, documents);
    world.frame();
    const double toFirstFrame = secondsSince(start);
    const double resident = bench::residentBytes();
    const double peakAtFirstFrame = statusKilobytes("VmHWM:") * 1024;
    settleFullTextures(world);
    const double toFullTextures = secondsSince(start);
    TextureRegistry& registry = theTextureRegistry();
    const unsigned long fullTexturesAtStart = registry.counts().fullTextureLoads;
    const double after =
        devilBeside ? decodeAlone(std::vector<std::string>(files.begin(), files.begin() + (oneImage ? 1 : long(photographs)))) : 0;
    const unsigned long decodedAtStart = registry.counts().decodes, thumbnailsAtStart = registry.counts().thumbnailReads;
    const std::size_t overviewsAtStart = heldOverviews();
    const double overviewMiBAtStart = registry.counts().overviewBytesHeld / 1048576.0;

    lookOverAll(world);
    std::vector<double> frames;
    // The first frames over a world just loaded run slower (the driver's
    // first use of each texture): 60 frames, the median and the spread.
    for (int i = 0; i < 60; ++i) {
        Clock::time_point frameStart = Clock::now();
        world.frame();
        frames.push_back(secondsSince(frameStart) * 1000);
        bench::pumpEvents();
    }
    std::vector<double> last(frames.end() - 30, frames.end());
    std::sort(last.begin(), last.end());
    const double lastMedian = last[last.size() / 2];
    std::sort(frames.begin(), frames.end());
    const double residentOverAll = bench::residentBytes();
    const std::size_t walked = std::min<std::size_t>(120, documentsOf(world).size());
    const double walk = walkPast(world, walked);
    const double residentAfterWalk = bench::residentBytes();

    const double decode = (before + after) / 2;
    if (texts > 0) std::printf("with %d text files as pages: ", texts);
    std::printf("%d x %dx%d%s: first world frame %.2f s, DevIL alone %.2f s (before %.2f, after %.2f): ratio %.2f\n",
                count, width, height, oneImage ? " (one image)" : withPdfs ? " and as many PDFs of 10 pages" : "", toFirstFrame, decode, before, after,
                toFirstFrame / decode);
    std::printf("  textures %zu; resident before %.0f MiB, after the first frame %.0f MiB, peak %.0f MiB\n",
                theTextureRegistry().textureCount(), residentBefore / 1048576, resident / 1048576,
                peakAtFirstFrame / 1048576);
    std::printf("  a progress frame alone %.1f ms, for %zu files %.2f s of it\n", progressFrame * 1000,
                documents.size(), progressFrame * double(documents.size()));
    std::printf("  overviews: %lu decoded, %lu read from the shared thumbnails; %zu held beside the far levels "
                "(%.0f MiB) once the first frames were planned\n",
                decodedAtStart, thumbnailsAtStart, overviewsAtStart, overviewMiBAtStart);
    std::printf("  full textures of the documents standing large at the start: %lu, all in place after %.2f s\n",
                fullTexturesAtStart, toFullTextures);
    std::printf("  frame at rest over all of them: median %.1f ms [%.1f .. %.1f], the last 30 alone %.1f ms; resident "
                "%.0f MiB\n",
                frames[frames.size() / 2], frames.front(), frames.back(), lastMedian, residentOverAll / 1048576);
    std::printf("  close before each of %zu documents in turn: %.2f s, %lu full textures loaded, %zu held (%.0f MiB "
                "of a %.0f MiB budget); resident %.0f MiB, peak %.0f MiB\n",
                walked, walk, registry.counts().fullTextureLoads, heldFullTextures(), registry.counts().fullTextureBytesHeld / 1048576.0,
                registry.fullTextureByteBudget() / 1048576.0, residentAfterWalk / 1048576, statusKilobytes("VmHWM:") / 1024);
    return 0;
}
