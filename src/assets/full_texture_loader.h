// FullTextureLoader: decodes documents' full textures on a few worker
// threads, so that a document coming close sharpens without the frames
// waiting for its file. The GL thread hands it a queue of files in order of
// need; each worker takes the most needed job not yet begun, and the GL
// thread uploads what they finish. The workers share the decoders of the
// overviews (file_decode.h), each decode with its own state, DevIL's kinds
// under its lock; they never touch GL.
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

// A few: each full texture of a close photo is a decode of up to 64 MB,
// and the frames' own thread and the GL driver keep their cores.
constexpr unsigned kFullTextureThreadLimit = 4;
// As many as that, less than the machine's cores, at least one.
unsigned fullTextureThreadCount();

struct FullTextureLoader {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<LevelJob> queue;           // most needed first
    std::vector<LevelResult> finished;    // waiting for the GL thread
    std::deque<PendingThumbnail> thumbnails;  // to write when no decode waits
    std::vector<LevelJob> inFlight;       // the jobs being decoded, one a worker at most
    unsigned writing = 0;                 // thumbnails being written
    bool stopping = false;
    unsigned threadCount = 1;
    std::vector<std::thread> workers;     // started with the first job

    explicit FullTextureLoader(unsigned threads = fullTextureThreadCount());
    ~FullTextureLoader();  // lets the decodes in flight finish, then joins (tests and benchmarks)
    FullTextureLoader(const FullTextureLoader&) = delete;
    FullTextureLoader& operator=(const FullTextureLoader&) = delete;

    // The jobs not yet begun give way to these (less any already under way).
    void replaceQueue(std::vector<LevelJob> jobs);
    std::vector<LevelResult> takeFinished();
    // Takes a thumbnail to write on a worker, unless kPendingThumbnailLimit
    // wait already: false, and the caller writes it itself, so a folder
    // opening faster than the disk takes them holds no more than that.
    bool queueThumbnail(PendingThumbnail&& pending);
    // Nothing queued, decoding, waiting to be uploaded or to be written.
    bool idle();
    std::size_t decodesInFlight();
    void work();
    void startWorkers();
    // Tells the workers to stop and forgets what is queued and finished,
    // without waiting for decodes in flight: their results are dropped.
    // True when every worker has ended (or none began); otherwise they are
    // detached and still use this record until their decodes return.
    bool stopWithoutWaiting();

  private:
    bool underWay(const LevelJob& job) const;
    void writeNextThumbnail(std::unique_lock<std::mutex>& lock);
    void decodeNextJob(std::unique_lock<std::mutex>& lock);
};

// The job's level decoded, if the file is still the one the overview showed
// before and after the decode.
LevelResult decodeLevel(const LevelJob& job);

// The process's one loader, used by the texture registry: made at its first
// use, ended by the program's end.
FullTextureLoader& theFullTextureLoader();
// Stops the loader without waiting for decodes in flight, and frees it
// unless a worker still holds it (the process's exit then takes both).
// True when no worker runs any more.
bool endFullTextureLoader();
