// OverviewFillIn: a world of files drawn at once and filled in. Every
// document stands in its place from the first frame, drawn in a neutral tone
// until its overview is uploaded; the pool decodes the files nearest the
// camera first, and each frame takes what is finished within a time budget,
// so the person can move, select and arrange meanwhile. Failure reports are
// written in file order, as the frontier of files taken passes them.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "scene/gallery_layout.h"

struct DecodePool;
struct Scene;
struct WorldObject;

// Reports of files that finish in any order, written in file order: each is
// held until every file before it has arrived.
struct ReportFrontier {
    std::vector<std::string> held;  // by file, until due
    std::vector<char> arrived;
    std::size_t next = 0;           // the first file not yet arrived

    void reset(std::size_t files);
    // File `index` is in, with its report (empty for none): the reports now
    // due, in file order.
    std::vector<std::string> arrive(std::size_t index, std::string report);
    bool passedAll() const { return next == arrived.size(); }
};

// File indices by distance from `eye`, nearest first; equal distances in file order.
std::vector<std::size_t> nearestFirst(const std::vector<Point3>& places, const Point3& eye);

// "Loading 312 of 1,000": the digits grouped by thousands.
std::string loadingProgressText(std::size_t loaded, std::size_t total);
std::string groupedDigits(std::size_t value);

struct OverviewFillIn {
    std::vector<std::string> files;        // by file
    std::vector<WorldObject*> documents;   // by file; null once its overview came or it was destroyed
    std::vector<std::size_t> order;        // the files in the pool's order
    std::size_t taken = 0;                 // of `order`
    std::size_t unreadable = 0;
    ReportFrontier reports;
    DecodePool* pool = nullptr;            // the process's, while filling in
    // Tests that watch a world filling in slow it to one overview in this
    // many milliseconds (ORRELAN_TEST_FILL_IN_PACE_MS); 0: as fast as it comes.
    int pace = 0;
    std::chrono::steady_clock::time_point lastTaken{};
    // The gallery the documents were sized in: a page whose overview shows
    // another shape than its header told is resized for it in place.
    GalleryLayout gallery;

    bool active() const { return !done(); }
    // Takes the documents (one per file, their files in `sourcePath`) as
    // awaiting their overviews, then starts decoding those nearest to the
    // camera first. Between the two the world may be rearranged (a kept
    // arrangement restored): the order follows where they stand then.
    void adopt(const std::vector<WorldObject*>& fileDocuments, const GalleryLayout& sizedIn = {});
    void start(const Camera& camera);
    void begin(const std::vector<WorldObject*>& fileDocuments, const Camera& camera,
               const GalleryLayout& sizedIn = {});  // both at once
    // Uploads finished overviews for at most `budgetMs` (at least one when
    // one is finished), waiting up to `waitMs` for the next when none is.
    // The documents that received theirs this call, in the order taken.
    std::vector<WorldObject*> takeFinished(double budgetMs, int waitMs = 0);
    // The next overview in the pool's order is finished (and, paced, due).
    bool nextIsReady();
    // A document destroyed before its overview came: nothing is given to it.
    void forget(const WorldObject* document);
    // Every file taken: the pool is ended.
    bool done() const { return taken == files.size(); }
    void finish();
    // Nothing more to fill in (a world torn down before it was filled: tests
    // and benchmarks); the documents left waiting stay as they are.
    void abandon();

  private:
    void hand(std::size_t file, unsigned texture, std::vector<WorldObject*>& received);
};

// The process's one fill-in (a world of files has one loading).
OverviewFillIn& theFillIn();
