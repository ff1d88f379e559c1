// FullTextureLoader: decodes documents' full textures on a worker thread, so
// that a document coming close sharpens without the frames waiting for its
// file. The GL thread hands it a queue of files in order of need and uploads
// what it finishes; the worker never touches GL.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets/overview_source.h"
#include "assets/texture_cache.h"

// A document's overview comes back when it stands nearer (from the shared
// thumbnails where it can); its full texture when it stands large.
enum class TextureLevel { Full, Overview };

struct LevelJob {
    unsigned long serial = 0;  // the shared texture it is for
    TextureLevel level = TextureLevel::Full;
    FileStamp stamp;           // the file as its overview was decoded from
    int sideLimit = 0;         // longer side of the texture, already within the driver's limit
};

struct LevelResult {
    unsigned long serial = 0;
    TextureLevel level = TextureLevel::Full;
    bool decoded = false;  // false: unreadable now, or no longer the file the overview showed
    MipmapChain chain;
};

// About 25 MB of overviews' top levels.
constexpr std::size_t kPendingThumbnailLimit = 64;

struct FullTextureLoader {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<LevelJob> queue;          // most needed first
    std::vector<LevelResult> finished;   // waiting for the GL thread
    std::deque<PendingThumbnail> thumbnails;  // to write when no decode waits
    unsigned long inFlight = 0;           // the serial being decoded, 0 for none
    TextureLevel inFlightLevel = TextureLevel::Full;
    bool writing = false;                 // a thumbnail being written
    bool stopping = false;
    std::thread worker;                   // started with the first job

    FullTextureLoader() = default;
    ~FullTextureLoader();  // lets the decode in flight finish, then joins (tests and benchmarks)
    FullTextureLoader(const FullTextureLoader&) = delete;
    FullTextureLoader& operator=(const FullTextureLoader&) = delete;

    // The jobs not yet begun give way to these (less any already under way).
    void replaceQueue(std::vector<LevelJob> jobs);
    std::vector<LevelResult> takeFinished();
    // Takes a thumbnail to write on the worker, unless kPendingThumbnailLimit
    // wait already: false, and the caller writes it itself, so a folder
    // opening faster than the disk takes them holds no more than that.
    bool queueThumbnail(PendingThumbnail&& pending);
    // Nothing queued, decoding, waiting to be uploaded or to be written.
    bool idle();
    void work();
    void startWorker();
    // Tells the worker to stop and forgets what is queued and finished,
    // without waiting for a decode in flight: its result is dropped. True
    // when the worker has ended (or never began); otherwise it is detached
    // and still uses this record until its decode returns.
    bool stopWithoutWaiting();
};

// The process's one loader, used by the texture registry: made at its first
// use, ended by the program's end.
FullTextureLoader& theFullTextureLoader();
// Stops the loader without waiting for a decode in flight, and frees it
// unless the worker still holds it (the process's exit then takes both).
// True when no worker runs any more.
bool endFullTextureLoader();
