// Frames: one whole frame (renderFrame with the swap) of growing worlds
// against the empty world's frame, and the cost per object as the world grows.
#include <GL/gl.h>
#include <GL/glut.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/loading_pass.h"
#include "bench_world.h"
#include "input/interaction_controller.h"
#include "benchmarks.h"
#include "paired.h"
#include "scene/collection.h"
#include "scene/scene.h"
#include "scene/world_object.h"
#include "window/window_size.h"

namespace bench {

namespace {

const float kDocumentDistance = 80;   // every benchmark document this far from the eye
const float kCollectionDistance = 250;  // the collection's grid fills the view from here
const int kFramesPerSample = 8;

double elapsedSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Documents as the controller makes them (a share of the file's texture),
// or with their own textures uploaded from one decoded copy of the image.
void addDocuments(BenchWorld& world, int count, const DecodedImage* decoded) {
    for (int i = 0; i < count; ++i) {
        WorldObject* document = decoded ? newDocumentWithTexture(&world.camera, decoded->upload(), true)
                                        : newOwnDocument(&world.camera, kDocumentImage);
        placeInView(*document, world.camera, static_cast<unsigned>(world.scene->objects.size()), kDocumentDistance);
        world.scene->addObject(document);
    }
}

// A parent ahead of the camera with `count` children in a grid, settled in
// their cells (no glide left), registered as the controller registers one.
Collection* addCollection(BenchWorld& world, int count) {
    const Camera& camera = world.camera;
    Point3 ahead = camera.viewDirection();
    WorldObject* parent = newOwnDocument(&world.camera, kDocumentImage);
    parent->x = parent->targetX = camera.x + kCollectionDistance * ahead.x;
    parent->y = parent->targetY = camera.y;
    parent->z = parent->targetZ = camera.z + kCollectionDistance * ahead.z;
    Collection* collection = new Collection(parent);
    world.scene->registerCollection(collection);
    world.controller->collections.push_back(collection);
    for (int i = 0; i < count; ++i) collection->addChild(newOwnDocument(&world.camera, kDocumentImage));
    collection->layoutGrid();
    for (WorldObject* child : collection->children) {
        child->x = child->targetX;
        child->y = child->targetY;
        child->z = child->targetZ;
        child->animating = false;
    }
    world.frame();  // registers the children
    return collection;
}

Sampler framesOf(BenchWorld& world) {
    return [&world] {
        pumpEvents();
        return secondsPerRun(kFramesPerSample, [&] { world.frame(); });
    };
}

// Registering a collection whose children are all world objects already, as
// the render's collection pass does after a child was added (and as
// Scene::registerCollection does); seconds per child. The registry entry the
// call appends is taken out again, so the world stays as it was.
Sampler registrationOf(BenchWorld& world, Collection& collection) {
    return [&world, &collection] {
        const int runs = 5;
        double total = 0;
        for (int i = 0; i < runs; ++i) {
            total += secondsFor([&] { world.scene->registerCollection(&collection); });
            world.scene->collections.pop_back();
        }
        return total / runs / collection.children.size();
    };
}

// Every document of the world dragged at once: a drag step is due at each
// drawing, with the anchor where the pointer's ray meets the document's
// plane, so that it stays where it is and the frame draws the same picture.
void prepareDrag(BenchWorld& world, int pointerX, int pointerY) {
    glPushMatrix();
    world.camera.applyView();
    for (WorldObject* object : world.scene->objects) {
        double groundX = 0, groundZ = 0;
        object->pointerGroundPoint(pointerX, pointerY, groundX, groundZ);
        object->anchorX = groundX;
        object->anchorZ = groundZ;
        object->startX = object->x;
        object->startZ = object->z;
        object->dragX = pointerX;
        object->dragY = pointerY;
        object->dragRelative = true;
    }
    glPopMatrix();
}

Sampler draggingFramesOf(BenchWorld& world) {
    return [&world] {
        pumpEvents();
        double total = 0;
        for (int i = 0; i < kFramesPerSample; ++i) {
            for (WorldObject* object : world.scene->objects) object->dragPending = true;
            auto start = std::chrono::steady_clock::now();
            world.frame();
            total += elapsedSince(start);
        }
        return total / kFramesPerSample;
    };
}

std::vector<double> perObject(const std::vector<double>& frames, const std::vector<double>& empty, int objects) {
    std::vector<double> costs;
    for (size_t i = 0; i < frames.size(); ++i) costs.push_back((frames[i] - empty[i]) / objects);
    return costs;
}

}  // namespace

void benchFrames(const Options& options) {
    printHeading("Frames: WorldApp::renderFrame with the swap, against the empty world's frame");
    InFolder runFolder(options.worldFolder);

    auto setUpStart = std::chrono::steady_clock::now();
    BenchWorld empty;
    BenchWorld startUp;
    startUp.loadStartUpWorld();
    BenchWorld thousand;
    addDocuments(thousand, 1000, nullptr);
    BenchWorld threeThousand;
    addDocuments(threeThousand, 3000, nullptr);
    BenchWorld grouped;
    Collection* collection = addCollection(grouped, 1000);
    // Registration of a collection's children: 1,000 and 3,000 children.
    BenchWorld children1000;
    Collection* collection1000 = addCollection(children1000, 1000);
    BenchWorld children3000;
    Collection* collection3000 = addCollection(children3000, 3000);
    (void)collection;
    char note[200];
    std::snprintf(note, sizeof note,
                  "set-up %.1f s; documents %g units from the eye, spread over the view, made as the controller "
                  "makes them (a share of the file's texture)",
                  elapsedSince(setUpStart), kDocumentDistance);
    printNote(note);

    std::vector<BenchWorld*> worlds = {&empty, &startUp, &thousand, &threeThousand, &grouped};
    for (BenchWorld* world : worlds) world->frame();  // warm

    std::vector<Sampler> samplers;
    for (BenchWorld* world : worlds) samplers.push_back(framesOf(*world));
    auto samples = measureInterleaved(options.repetitions, samplers);
    const auto& f0 = samples[0];
    printPaired(pairOf("start-up world (101 objects)", "empty world", samples[1], f0), kMilliseconds);
    printPaired(pairOf("1,000 documents", "empty world", samples[2], f0), kMilliseconds);
    printPaired(pairOf("3,000 documents", "empty world", samples[3], f0), kMilliseconds);
    printPaired(pairOf("collection of 1,000 children (+ parent)", "empty world", samples[4], f0), kMilliseconds);

    // What the frame no longer does: the empty world's frame asked GLUT for
    // the window's size 25 times (12 texts, the overlay pass), each a round
    // trip to the X server; a frame now reads it once (two queries).
    Sampler queries = [] {
        pumpEvents();
        return secondsPerRun(10, [] {
            for (int i = 0; i < 25; ++i) glutGet(i % 2 ? GLUT_WINDOW_HEIGHT : GLUT_WINDOW_WIDTH);
        });
    };
    auto asked = measureInterleaved(options.repetitions, {queries, framesOf(empty)});
    printPaired(pairOf("25 window-size queries through GLUT", "empty world's frame (reads it once)", asked[0], asked[1]),
                kMilliseconds);

    auto per1000 = perObject(samples[2], f0, 1000);
    auto per3000 = perObject(samples[3], f0, 3000);
    auto perChild = perObject(samples[4], f0, 1001);
    std::printf("  per object (frame - empty) / objects:\n");
    printPaired(pairOf("  per document at 3,000", "per document at 1,000", per3000, per1000), kMicroseconds, 1.2);
    printPaired(pairOf("  per collection child (drawn twice)", "per document at 1,000", perChild, per1000),
                kMicroseconds);

    // A drag of all 1,000 documents of that world.
    prepareDrag(thousand, glutGet(GLUT_WINDOW_WIDTH) / 2, glutGet(GLUT_WINDOW_HEIGHT) / 4);
    Paired drag = measurePaired("frame dragging 1,000 documents", "ordinary frame, same world", options.repetitions,
                                draggingFramesOf(thousand), framesOf(thousand));
    printPaired(drag, kMilliseconds);

    Paired registration = measurePaired("registering a collection, per child, 3,000 children",
                                        "the same, 1,000 children", options.repetitions,
                                        registrationOf(children3000, *collection3000),
                                        registrationOf(children1000, *collection1000));
    printPaired(registration, kMicroseconds);
}

}  // namespace bench

namespace bench {

// The start-up world's frame with the untextured sky painted by the frame's
// clear, against the same frame with the sky's six faces drawn over a black
// clear, as at 64d8fef: the sky switched to "textured" with every face's
// texture name 0 draws exactly those flat faces. Run at the display's size
// (scripts/bench.sh runs this group at 1920x1080).
void benchSkyClear(const Options& options) {
    InFolder runFolder(options.worldFolder);
    BenchWorld world;
    world.loadStartUpWorld();
    Scene& scene = *world.scene;
    GLuint Scene::*const faces[] = {&Scene::skyPosX, &Scene::skyNegX, &Scene::skyPosY,
                                    &Scene::skyNegY, &Scene::skyPosZ, &Scene::skyNegZ};
    GLuint images[6];
    for (int i = 0; i < 6; ++i) images[i] = scene.*faces[i];
    auto drawSkyAsFaces = [&](bool asFaces) {
        scene.skyTextured = asFaces;
        for (int i = 0; i < 6; ++i) scene.*faces[i] = asFaces ? 0 : images[i];
    };
    WindowSize size = windowSizeNow();
    printHeading("Frame of the start-up world at " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                 ": the flat sky by the clear");
    Sampler frames = framesOf(world);
    Paired paired = measurePaired(
        "start-up world, the sky by the clear", "the same, six sky faces over black (64d8fef)", options.repetitions,
        [&] {
            drawSkyAsFaces(false);
            return frames();
        },
        [&] {
            drawSkyAsFaces(true);
            return frames();
        });
    printPaired(paired, kMilliseconds, 0.75);

    // The rasteriser's threads work beside the application's: what the frame
    // costs the machine is the processor time of all of them.
    auto processorSeconds = [] {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec * 1e-9;
    };
    auto processorPerFrame = [&](bool asFaces) {
        drawSkyAsFaces(asFaces);
        pumpEvents();
        double start = processorSeconds();
        for (int i = 0; i < kFramesPerSample; ++i) world.frame();
        return (processorSeconds() - start) / kFramesPerSample;
    };
    Paired processor = measurePaired("processor time per frame, the sky by the clear",
                                     "the same, six sky faces over black (64d8fef)", options.repetitions,
                                     [&] { return processorPerFrame(false); }, [&] { return processorPerFrame(true); });
    drawSkyAsFaces(false);
    printPaired(processor, kMilliseconds, 0.75);
}

}  // namespace bench
