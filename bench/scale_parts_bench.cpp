// Where the frame of 3,000 documents in view spends its time: the whole frame
// now and landed, and each pass of it alone (shadows, objects) drawn both
// ways and in a few variants, all sampled in turn in one run. Each figure is
// printed beside the landed frame it was sampled next to.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/light_rig.h"
#include "assets/loading_pass.h"
#include "bench_world.h"
#include "benchmarks.h"
#include "camera/angles.h"
#include "camera/camera.h"
#include "landed_drawing.h"
#include "paired.h"
#include "scene/scene.h"
#include "scene/view_volume.h"
#include "scene/world_object.h"

namespace bench {

namespace {

const int kDocuments = 3000;
const int kFramesPerSample = 4;
const float kDistance = 80;

// One way of drawing, timed against the others. The draw lambdas capture the locals of
// benchScaleParts by reference, so a variant must not outlive that call. Entry i of samples
// belongs to round i in every variant.
struct Variant {
    std::string name;
    std::function<void()> draw;
    std::vector<double> samples;
};

// The matrices and state a frame sets before the scene, without the scene.
void beginScene(BenchWorld& world) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    world.camera.applyView();
    world.app.lights->sendPositions();
    glPolygonMode(GL_BACK, GL_LINE);
}

// Undoes beginScene, whose pushed matrix would otherwise pile up frame after frame. glFinish then
// blocks until the GL has carried out the drawing, so a sample covers the work and not just the
// queuing of commands.
void endScene() {
    glPolygonMode(GL_BACK, GL_FILL);
    glPopMatrix();
    glFinish();
}

// Selection mode over the whole view, names ready, as the pick enters it.
void beginSelection(BenchWorld& world, std::vector<GLuint>& buffer) {
    beginScene(world);
    // The buffer has to be set before GL_SELECT is entered, and name commands are ignored outside
    // that mode, hence this order. The pushed 0 gives glLoadName an entry to replace; on an empty
    // stack it is an error.
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
}

GLuint compileQuarterList() {
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    emitShadowQuarter();
    glEndList();
    return list;
}

// The document's matrix and colour as the object pass sets them, untested.
void pushDocumentMatrix(const WorldObject& object) {
    // Stays pushed on return: the caller draws, then pops. GL applies the last call first, so a
    // vertex is turned, then scaled, then moved to the document's place.
    glPushMatrix();
    glTranslatef(object.x, object.y, object.z);
    glScalef(object.scale, object.scale, object.scale);
    glRotatef(object.facingAngle(), 0, 1, 0);
    glColor3f((object.baseColor[0] + object.tintColor[0]) / 2, (object.baseColor[1] + object.tintColor[1]) / 2,
              (object.baseColor[2] + object.tintColor[2]) / 2);
}

void drawDocumentFromList(const WorldObject& object) {
    pushDocumentMatrix(object);
    glCallList(object.modelList);
    glPopMatrix();
}

// The same list content sent in immediate mode.
void drawDocumentImmediate(const WorldObject& object) {
    pushDocumentMatrix(object);
    glBindTexture(GL_TEXTURE_2D, object.texture);
    glNormal3f(0, 0, 1);
    emitDocumentQuad();
    glPopMatrix();
}

// The four quarters turned on the CPU, sent as one primitive.
void emitTurnedQuarters(float atX, float atY, float atZ, float scale) {
    float s = sinf32(radians(45));
    float c = cosf32(radians(45));
    // Here s and c are both about 0.7071, so 2sc is 1 and 2ss - 1 is 0: the quarter is the
    // triangle (0, 0, 0), (1, 0, 0), (0, 0, -1).
    const float corner[3][3] = {{0, 0, 0}, {2 * s * c, 0, 2 * s * s - 1}, {0, 0, -1}};
    const float alpha[3] = {0.5f, 0, 0};
    // Four turns of three vertices, 12 a call. There is no glBegin here, so the caller must have
    // GL_TRIANGLES open; that lets many shadows share one primitive.
    for (float angle = 0; angle < 360; angle += 90) {
        // The same turn as glRotatef(-angle, 0, 1, 0). At angle 90, ts is -1 and tc is 0, so
        // corner (1, 0, 0) lands on (0, 0, 1) and (0, 0, -1) on (1, 0, 0).
        float turn = radians(-angle);
        float ts = sinf32(turn), tc = cosf32(turn);
        for (int v = 0; v < 3; ++v) {
            float x = corner[v][0], z = corner[v][2];
            glColor4f(0, 0, 0, alpha[v]);
            glVertex3f(atX + scale * (tc * x + ts * z), atY, atZ + scale * (-ts * x + tc * z));
        }
    }
}

GLuint compileTurnedShadowList() {
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    emitTurnedQuarters(0, 0, 0, 1);
    glEnd();
    glEndList();
    return list;
}

}  // namespace

void benchScaleParts(const Options& options) {
    printHeading("Parts of the frame of 3,000 documents in view, each beside the landed frame");
    InFolder runFolder(options.worldFolder);
    BenchWorld world;
    DecodedImage page;
    page.load(kDocumentImage);
    for (int i = 0; i < kDocuments; ++i) {
        WorldObject* document = newDocumentWithTexture(&world.camera, page.upload(), true);
        placeInView(*document, world.camera, static_cast<unsigned>(i), kDistance);
        world.scene->addObject(document);
    }
    Scene& scene = *world.scene;
    GLuint quarter = compileQuarterList();
    GLuint turned = compileTurnedShadowList();
    // This list binds no texture, so it can serve every document once the caller has bound that
    // document's own.
    GLuint quad = glGenLists(1);
    glNewList(quad, GL_COMPILE);
    glNormal3f(0, 0, 1);
    emitDocumentQuad();
    glEndList();
    int shown = 0;
    {
        beginScene(world);
        // Taken between beginScene and endScene, while the camera's view is in place.
        ViewVolume volume = ViewVolume::current();
        for (WorldObject* o : scene.objects) shown += o->mayShow(volume) ? 1 : 0;
        endScene();
    }
    std::printf("  %d of %zu documents pass the view-volume test\n", shown, scene.objects.size());

    // A hit record with one name takes four values (name count, two depths, the name), so 3,000
    // hits need 12,000; 64 are spare.
    std::vector<GLuint> selection(4 * kDocuments + 64);
    // Entry 0 must stay the landed frame, because the ratios below divide by variants[0]. A
    // variant's position here is also the number ORRELAN_PARTS_ONLY takes.
    std::vector<Variant> variants = {
        {"frame, landed", [&] { landed::renderFrame(world.app); glFinish(); }, {}},
        {"frame, now", [&] { world.frame(); }, {}},
        {"scene set-up only (clear, view, lights)", [&] { beginScene(world); endScene(); }, {}},
        {"sky box + ground only", [&] { beginScene(world); scene.drawSkyBox(); scene.drawGround(); endScene(); }, {}},
        {"shadows now (drawShadows)", [&] { beginScene(world); scene.drawShadows(); endScene(); }, {}},
        {"shadows, landed baseline (own quarter lists)",
         [&] { beginScene(world); for (WorldObject* o : scene.objects) landed::drawShadow(*o); endScene(); }, {}},
        {"shadows as landed, one shared quarter list",
         [&] { beginScene(world); for (WorldObject* o : scene.objects) landed::drawShadowFrom(*o, quarter); endScene(); }, {}},
        {"shadows: one list of turned quarters, 1 draw each",
         [&] {
             beginScene(world);
             glDisable(GL_DEPTH_TEST);
             glDisable(GL_LIGHTING);
             for (WorldObject* o : scene.objects) {
                 glPushMatrix();
                 glTranslatef(o->x, 0.1f, o->z);
                 glScalef(o->scale, o->scale, o->scale);
                 glCallList(turned);
                 glPopMatrix();
             }
             glEnable(GL_LIGHTING);
             glEnable(GL_DEPTH_TEST);
             endScene();
         }, {}},
        {"shadows: all in one primitive, placed on the CPU",
         [&] {
             beginScene(world);
             glDisable(GL_DEPTH_TEST);
             glDisable(GL_LIGHTING);
             // One glBegin spans every shadow, 3,000 x 12 = 36,000 vertices. Matrix calls are
             // errors between glBegin and glEnd, which is why the placing is done on the CPU.
             glBegin(GL_TRIANGLES);
             for (WorldObject* o : scene.objects) emitTurnedQuarters(o->x, 0.1f, o->z, o->scale);
             glEnd();
             glEnable(GL_LIGHTING);
             glEnable(GL_DEPTH_TEST);
             endScene();
         }, {}},
        {"objects now (DrawPass)",
         [&] {
             beginScene(world);
             DrawPass pass = DrawPass::begin();
             for (WorldObject* o : scene.objects) o->drawInPass(pass);
             pass.end();
             endScene();
         }, {}},
        {"objects landed",
         [&] { beginScene(world); for (WorldObject* o : scene.objects) landed::drawObject(*o); endScene(); }, {}},
        {"objects: list calls, no volume test",
         [&] {
             beginScene(world);
             glDisable(GL_LIGHTING);
             for (WorldObject* o : scene.objects) drawDocumentFromList(*o);
             glEnable(GL_LIGHTING);
             glBindTexture(GL_TEXTURE_2D, 0);
             endScene();
         }, {}},
        {"objects: bind, then one shared quad list",
         [&] {
             beginScene(world);
             glDisable(GL_LIGHTING);
             for (WorldObject* o : scene.objects) {
                 pushDocumentMatrix(*o);
                 glBindTexture(GL_TEXTURE_2D, o->texture);
                 glCallList(quad);
                 glPopMatrix();
             }
             glEnable(GL_LIGHTING);
             glBindTexture(GL_TEXTURE_2D, 0);
             endScene();
         }, {}},
        {"objects: immediate, toggles once",
         [&] {
             beginScene(world);
             glDisable(GL_LIGHTING);
             for (WorldObject* o : scene.objects) drawDocumentImmediate(*o);
             glEnable(GL_LIGHTING);
             glBindTexture(GL_TEXTURE_2D, 0);
             endScene();
         }, {}},
        {"selection over the whole view, now (lists, unlit)",
         [&] {
             beginSelection(world, selection);
             scene.drawObjectsForPicking();
             // Leaves selection mode; otherwise the variants drawn after this one would produce
             // hits and no pixels. The hit count it returns is not used.
             glRenderMode(GL_RENDER);
             endScene();
         }, {}},
        {"selection over the whole view, landed (immediate)",
         [&] {
             beginSelection(world, selection);
             for (size_t i = 0; i < scene.objects.size(); ++i) {
                 glColor3f(0, 1, 1);
                 // Replaces the one pushed name, so the stack stays one deep. Names are even:
                 // object 5 is loaded as 10.
                 glLoadName(static_cast<GLuint>(2 * i));
                 landed::drawObject(*scene.objects[i]);
             }
             glRenderMode(GL_RENDER);
             endScene();
         }, {}},
        {"view-volume test x3000 (no GL)",
         [&] {
             beginScene(world);
             ViewVolume volume = ViewVolume::current();
             // volatile keeps the compiler from dropping a loop whose result nobody reads. The
             // time still includes the scene set-up, which has its own variant to compare with.
             volatile int n = 0;
             for (WorldObject* o : scene.objects) n += o->mayShow(volume) ? 1 : 0;
             endScene();
         }, {}},
    };
    for (Variant& v : variants) v.draw();  // warm
    // For a profiler: one variant alone, drawn over and over.
    if (const char* only = std::getenv("ORRELAN_PARTS_ONLY")) {
        // atoi turns text that is not a number into 0, the landed frame; a number outside the
        // list, negatives included, makes at() throw.
        Variant& v = variants.at(static_cast<size_t>(std::atoi(only)));
        for (int i = 0; i < 40 * options.repetitions; ++i) v.draw();
        std::printf("  drew %s alone\n", v.name.c_str());
        return;
    }
    for (int r = 0; r < options.repetitions; ++r) {
        for (size_t k = 0; k < variants.size(); ++k) {
            // Each round starts one variant further on: round 0 begins with variant 0, round 1
            // begins with variant 1 and ends with 0. Each still gets one sample a round, but none
            // keeps a fixed place in the order.
            Variant& v = variants[(k + r) % variants.size()];
            pumpEvents();
            v.samples.push_back(secondsPerRun(kFramesPerSample, v.draw));
        }
    }
    const std::vector<double>& landedSamples = variants[0].samples;
    for (const Variant& v : variants) {
        std::vector<double> ratios;
        // Both samples come from round i, so drift over the run largely cancels: 6 ms in a round
        // where the landed frame took 8 ms gives 0.75. The printed median is that of these ratios,
        // not a ratio of medians.
        for (size_t i = 0; i < v.samples.size(); ++i) ratios.push_back(v.samples[i] / landedSamples[i]);
        Spread s = spreadOf(v.samples), q = spreadOf(ratios);
        std::printf("  %-48s %8.2f ms [%7.2f .. %7.2f]  of landed frame %.3f [%.3f .. %.3f]\n", v.name.c_str(),
                    s.median * 1e3, s.low * 1e3, s.high * 1e3, q.median, q.low, q.high);
    }
    glDeleteLists(quarter, 1);
    glDeleteLists(turned, 1);
    glDeleteLists(quad, 1);
}

}  // namespace bench
