// DecodePool: a folder's overviews decoded on every core but one, ahead of
// the GL thread, which takes them in file order and uploads them. The
// workers stay within a window of files ahead of the one taken last, so a
// folder of thousands holds at most that many decoded images at once. A
// failure's report is kept with its result and written when the GL thread
// takes it, so reports come in file order as a one-at-a-time load gives them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets/overview_source.h"
#include "assets/texture_cache.h"

struct DecodedOverview {
    FileStamp stamp;          // read before the decode: a file changed meanwhile is read again later
    bool shareable = false;   // the stamp could be read (a regular file)
    Overview overview;        // as makeOverview gives it, its thumbnail written already
    std::string failureReport;  // the loader's report, not yet written
    bool ready = false;
};

struct DecodePool {
    std::mutex mutex;
    std::condition_variable wake;      // workers: room in the window, or stopping
    std::condition_variable finished;  // the GL thread: a result came in
    std::vector<std::string> paths;
    int sideLimit = 0;
    std::size_t window = 64;
    std::vector<DecodedOverview> results;  // by file; emptied as taken
    std::size_t nextToDecode = 0;
    std::size_t nextToTake = 0;
    unsigned decoding = 0;
    bool stopping = false;
    std::vector<std::thread> workers;

    DecodePool() = default;
    ~DecodePool();  // lets decodes in flight finish, then joins (tests and benchmarks)
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    // Begins making the overviews of `files` at most `limit` on the longer
    // side (already within the driver's limit): from the shared thumbnails
    // where they are valid, else decoded (JPEGs at a reduced scale) and their
    // thumbnails written by the worker.
    void start(std::vector<std::string> files, int limit, unsigned threads, std::size_t ahead);
    // Whether file `index` (the next to take) is decoded, waiting at most `milliseconds`.
    bool waitFor(std::size_t index, int milliseconds);
    // File `index`'s result, waiting for it; files are taken in order.
    DecodedOverview take(std::size_t index);
    // Tells the workers to stop and drops every result, without waiting for
    // decodes in flight. True when every worker has ended; otherwise they
    // are detached and use this record until their decodes return.
    bool stopWithoutWaiting();
    void work();
};

// Threads for decoding: as many as the machine has cores, less the GL thread's.
unsigned decodeThreadCount();
// Called first thing, before any thread starts: otherwise every decoding
// thread keeps a malloc arena of its own, holding what its decodes freed
// (about 25 MiB over a folder of large photographs), for no time measured.
void boundMallocArenas();

// The process's pool while a loading pass runs (nullptr otherwise), so the
// program's end can stop it: made by beginDecodePool, ended by
// finishDecodePool when the pass is through.
DecodePool& beginDecodePool();
void finishDecodePool();
// For the program's end: stops the pool without waiting for a decode in
// flight, and frees it unless a worker still holds it. True when no worker
// runs any more.
bool endDecodePool();
