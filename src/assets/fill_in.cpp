/*
 * Gives documents their textures as their files are decoded. adopt records one file per document,
 * start sorts the files by distance from the camera and hands their paths to the decode pool, and
 * repeated calls of takeFinished take the results in exactly that order, make each a shared
 * texture and pass it to its document. Two numberings run side by side: files, documents and
 * reports go by file index, while taken and the pool go by position in order. adopt must come
 * before start.
 */
#include "assets/fill_in.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "assets/decode_pool.h"
#include "assets/image_decode.h"
#include "assets/texture_loader.h"
#include "assets/texture_registry.h"
#include "scene/world_object.h"

void ReportFrontier::reset(std::size_t files) {
    held.assign(files, std::string());
    arrived.assign(files, 0);
    next = 0;
}

std::vector<std::string> ReportFrontier::arrive(std::size_t index, std::string report) {
    std::vector<std::string> due;
    // An index out of range, or a second arrival of the same file, changes nothing, so no report
    // comes out twice.
    if (index >= arrived.size() || arrived[index]) return due;
    arrived[index] = 1;
    held[index] = std::move(report);
    // Stops at the first gap. If file 2 arrives first, its report is held; file 0 moves next to 1;
    // file 1 then carries next past both 1 and 2, and the report of 2 comes out.
    for (; next < arrived.size() && arrived[next]; ++next)
        if (!held[next].empty()) due.push_back(std::exchange(held[next], std::string()));
    return due;
}

std::vector<std::size_t> nearestFirst(const std::vector<Point3>& places, const Point3& eye) {
    std::vector<double> distance(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const double dx = places[i].x - eye.x, dy = places[i].y - eye.y, dz = places[i].z - eye.z;
        // Left squared: the order is the same without the root.
        distance[i] = dx * dx + dy * dy + dz * dz;
    }
    std::vector<std::size_t> order(places.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return distance[a] < distance[b]; });
    return order;
}

std::string groupedDigits(std::size_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so positions still to come stay valid: 1234567 gets a comma at 4, then
    // at 1, giving 1,234,567. The position is signed because two digits start at -1.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

std::string loadingProgressText(std::size_t loaded, std::size_t total) {
    return "Loading " + groupedDigits(loaded) + " of " + groupedDigits(total);
}

namespace {

// Decoded files waiting for the GL thread at most: 64 overviews of 0.7 MB.
constexpr std::size_t kDecodeWindow = 64;
// Beyond every place the camera's box allows.
constexpr float kFar = 1e9f;

}  // namespace

void OverviewFillIn::begin(const std::vector<WorldObject*>& fileDocuments, const Camera& camera,
                           const GalleryLayout& sizedIn) {
    adopt(fileDocuments, sizedIn);
    start(camera);
}

void OverviewFillIn::adopt(const std::vector<WorldObject*>& fileDocuments, const GalleryLayout& sizedIn) {
    finish();
    documents = fileDocuments;
    gallery = sizedIn;
    files.clear();
    for (WorldObject* document : documents) {
        files.push_back(document->sourcePath);
        document->awaitingOverview = true;
        document->fillInFile = files.size() - 1;
    }
    // Until start fills order again, takeFinished returns at once, though done() is already false
    // if there are files.
    order.clear();
    const char* paced = std::getenv("ORRELAN_TEST_FILL_IN_PACE_MS");
    pace = paced ? std::atoi(paced) : 0;
    taken = 0;
    unreadable = 0;
    reports.reset(files.size());
}

// A file whose document is gone already comes last: its report is still due.
void OverviewFillIn::start(const Camera& camera) {
    std::vector<Point3> places;
    for (const WorldObject* document : documents)
        places.push_back(document ? Point3{document->x, document->y, document->z} : Point3{kFar, kFar, kFar});
    order = nearestFirst(places, {camera.x, camera.y, camera.z});
    std::vector<std::string> ordered;
    // The pool gets the paths already sorted, so its index n is the file order[n].
    for (std::size_t file : order) ordered.push_back(files[file]);
    pool = &beginDecodePool();
    pool->start(std::move(ordered), std::min(kOverviewSideLimit, textureSideLimit()), decodeThreadCount(),
                kDecodeWindow);
}

bool OverviewFillIn::nextIsReady() {
    if (!pool || taken >= order.size()) return false;
    if (pace > 0 && std::chrono::steady_clock::now() - lastTaken < std::chrono::milliseconds(pace)) return false;
    return pool->waitFor(taken, 0);
}

std::vector<WorldObject*> OverviewFillIn::takeFinished(double budgetMs, int waitMs) {
    std::vector<WorldObject*> received;
    if (!pool || order.empty()) return received;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    while (taken < order.size()) {
        if (pace > 0) {
            if (start - lastTaken < std::chrono::milliseconds(pace)) break;
            lastTaken = start;
        }
        // A slow file holds back finished ones behind it, as results are taken only in order.
        if (!pool->waitFor(taken, waitMs)) break;
        const std::size_t file = order[taken];
        DecodedOverview decoded = pool->take(taken);
        ++taken;
        std::string report = std::move(decoded.failureReport);
        // A moved-from string may still hold text, so it is emptied before the registry gets the
        // rest; the report goes through the frontier instead.
        decoded.failureReport.clear();
        const unsigned texture = theTextureRegistry().acquireDecoded(files[file].c_str(), std::move(decoded));
        for (const std::string& due : reports.arrive(file, texture == kTextureLoadFailed ? report : std::string()))
            writeLoadReport(due);
        if (texture == kTextureLoadFailed) ++unreadable;
        hand(file, texture, received);
        waitMs = 0;  // only the first is waited for
        if (pace > 0) break;
        const double spent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Checked after the upload, so even a budget of 0 lets one through. With 4 ms and uploads
        // of 3 ms, two are taken, ending at 6 ms.
        if (spent >= budgetMs) break;
    }
    if (done()) finish();
    return received;
}

// A document that already shows something else, or is gone, gives the share back.
void OverviewFillIn::hand(std::size_t file, unsigned texture, std::vector<WorldObject*>& received) {
    WorldObject* document = documents[file];
    documents[file] = nullptr;
    if (!document || document->texture != 0) {
        if (texture != kTextureLoadFailed) releaseSharedTexture(texture);
        return;
    }
    document->awaitingOverview = false;
    document->texture = texture;
    document->ownsTexture = true;
    if (const SharedTexture* shared = theTextureRegistry().find(texture)) {
        // Read before fitShapeTo can change the shape: the gallery's scale was computed from these
        // sides, so the exact comparison below recognises a scale nobody has changed since.
        const PageShape told{document->shapeWidth, document->shapeHeight};
        document->fitShapeTo(shared->imageWidth, shared->imageHeight);
        // Resized only where the gallery sized it: a kept scale stays.
        if (gallery.active() && document->scale == gallery.pageScale(told))
            document->scale = gallery.pageScale({document->shapeWidth, document->shapeHeight});
    }
    // Documents whose file failed are returned too, with kTextureLoadFailed as their texture.
    received.push_back(document);
}

void OverviewFillIn::forget(const WorldObject* document) {
    const std::size_t file = document->fillInFile;
    // The slot must still hold this very document, since its index may date from an earlier adopt.
    // The file is still decoded, and hand releases the texture.
    if (file < documents.size() && documents[file] == document) documents[file] = nullptr;
}

void OverviewFillIn::finish() {
    // Makes a repeated call harmless: adopt, abandon and takeFinished all end the pool through
    // here.
    if (!pool) return;
    finishDecodePool();
    pool = nullptr;
}

void OverviewFillIn::abandon() {
    finish();
    for (WorldObject* document : documents)
        if (document) document->awaitingOverview = false;
    files.clear();
    documents.clear();
    order.clear();
    gallery = GalleryLayout();
    // With files empty as well, done() holds again.
    taken = 0;
    unreadable = 0;
    reports.reset(0);
}

OverviewFillIn& theFillIn() {
    static OverviewFillIn* fillIn = new OverviewFillIn();  // never destroyed: documents may outlive static order
    return *fillIn;
}
