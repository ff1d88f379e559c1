// Memory: resident bytes per document against the texture's own bytes, its
// parts (the texture alone, the object alone), and what is left after
// creating and deleting a thousand documents. Each group runs in a fresh
// process, so that no freed memory of an earlier group is reused.
#include <GL/gl.h>
#include <malloc.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "assets/loading_pass.h"
#include "assets/texture_loader.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "input/interaction_controller.h"
#include "paired.h"
#include "scene/scene.h"
#include "scene/world_object.h"

namespace bench {

namespace {

const int kBatch = 1000;

// Width x height x 3 for the image and every level of its mipmap chain, as
// the texture was given them.
double textureFloorBytes(GLuint texture, int* levels, GLint* internalFormat) {
    glBindTexture(GL_TEXTURE_2D, texture);
    double bytes = 0;
    *levels = 0;
    for (int level = 0;; ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width == 0 || height == 0) break;
        bytes += 3.0 * width * height;
        ++*levels;
    }
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, internalFormat);
    glBindTexture(GL_TEXTURE_2D, 0);
    return bytes;
}

double documentFloor(bool print) {
    GLuint probe = loadTextureFile(kDocumentImage);
    int levels = 0;
    GLint internalFormat = 0;
    double floor = textureFloorBytes(probe, &levels, &internalFormat);
    glDeleteTextures(1, &probe);
    if (print) {
        char note[160];
        std::snprintf(note, sizeof note, "texture floor %.0f bytes (%d levels, internal format 0x%x)", floor, levels,
                      internalFormat);
        printNote(note);
    }
    return floor;
}

// Documents as the controller makes them, drawn once, in the world.
std::vector<WorldObject*> createDocuments(BenchWorld& world, int count) {
    std::vector<WorldObject*> made;
    for (int i = 0; i < count; ++i) {
        WorldObject* document = newOwnDocument(&world.camera, kDocumentImage);
        placeInView(*document, world.camera, static_cast<unsigned>(world.scene->objects.size()), 80);
        world.scene->addObject(document);
        made.push_back(document);
    }
    world.frame();
    return made;
}

// As the user deletes them: selected, then the controller's Delete step.
void deleteDocuments(BenchWorld& world, const std::vector<WorldObject*>& documents) {
    world.controller->selected = documents;
    world.controller->deleteSelection();
    world.frame();
    world.frame();
}

// Resident growth per item over `batches` batches made one after the other
// (nothing freed in between, so each batch takes fresh memory).
std::vector<double> perItem(int batches, const std::function<void()>& makeBatch) {
    std::vector<double> bytes;
    for (int i = 0; i < batches; ++i) {
        double before = residentBytes();
        makeBatch();
        bytes.push_back((residentBytes() - before) / kBatch);
    }
    return bytes;
}

void documents(const Options& options) {
    printHeading("Memory: resident bytes per document (own texture, drawn), batches of 1,000");
    BenchWorld world;
    world.frame();
    double floor = documentFloor(true);
    std::vector<double> bytes = perItem(options.repetitions, [&] { createDocuments(world, kBatch); });
    printPaired(pairOf("resident bytes per document", "texture floor (w x h x 3 + mipmaps)", bytes,
                       std::vector<double>(bytes.size(), floor)),
                kKibibytes, 1.2);
}

void parts(const Options& options, bool textures) {
    BenchWorld world;
    world.frame();
    double floor = documentFloor(false);
    std::vector<GLuint> names;
    std::vector<double> bytes = perItem(options.repetitions, [&] {
        if (textures) {
            for (int i = 0; i < kBatch; ++i) names.push_back(loadTextureFile(kDocumentImage));
            glFinish();
        } else {
            for (int i = 0; i < kBatch; ++i) {
                WorldObject* document = newDocumentWithTexture(&world.camera, 0, false);
                placeInView(*document, world.camera, static_cast<unsigned>(world.scene->objects.size()), 80);
                world.scene->addObject(document);
            }
            world.frame();
        }
    });
    printPaired(pairOf(textures ? "  part: the texture alone (loaded, not drawn)" : "  part: the object alone (no texture)",
                       "texture floor", bytes, std::vector<double>(bytes.size(), floor)),
                kKibibytes);
}

// Heap bytes allocated and not freed (arenas and large blocks alike):
// what the process, the driver included, still holds through malloc.
double heapInUse() {
    struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

void cycles(const Options& options) {
    printHeading("Memory: resident after creating and deleting 1,000 documents, cycle by cycle");
    BenchWorld world;
    world.frame();
    double start = residentBytes();
    double heapAtStart = heapInUse();
    std::vector<double> after, starts;
    for (int cycle = 0; cycle < options.repetitions; ++cycle) {
        std::vector<WorldObject*> made = createDocuments(world, kBatch);
        double filled = residentBytes();
        deleteDocuments(world, made);
        after.push_back(residentBytes());
        starts.push_back(start);
        std::printf("  cycle %d: start %.1f MiB, with 1,000 documents %.1f MiB, after deleting them %.1f MiB"
                    " (heap in use %.1f MiB, at the start %.1f MiB)\n",
                    cycle, start / 1048576, filled / 1048576, after.back() / 1048576, heapInUse() / 1048576,
                    heapAtStart / 1048576);
    }
    printPaired(pairOf("resident after creating + deleting 1,000", "resident at the start", after, starts), kKibibytes,
                3.2);
    std::vector<double> firstCycle(after.size(), after.front());
    printPaired(pairOf("  resident after each cycle", "after the first cycle", after, firstCycle), kKibibytes);
}

}  // namespace

void benchMemory(const Options& given) {
    InFolder runFolder(given.worldFolder);
    Options options = given;
    if (options.repetitions > 5) options.repetitions = 5;  // batches of 1,000 documents stay live: 2 GB at most
    if (options.only == "memory-textures")
        parts(options, true);
    else if (options.only == "memory-objects")
        parts(options, false);
    else if (options.only == "memory-cycles")
        cycles(options);
    else
        documents(options);
}

}  // namespace bench
