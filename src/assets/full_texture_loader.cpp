#include "assets/full_texture_loader.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

#include "assets/overview_source.h"
#include "assets/texture_loader.h"

FullTextureLoader::~FullTextureLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
}

void FullTextureLoader::replaceQueue(std::vector<LevelJob> jobs) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A file being decoded, or decoded and not yet uploaded, is not decoded again.
        auto underWay = [this](const LevelJob& job) {
            return (job.serial == inFlight && job.level == inFlightLevel) ||
                   std::any_of(finished.begin(), finished.end(), [&](const LevelResult& r) {
                       return r.serial == job.serial && r.level == job.level;
                   });
        };
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), underWay), jobs.end());
        queue.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        if (queue.empty() || worker.joinable()) {
            wake.notify_one();
            return;
        }
    }
    startWorker();
}

bool FullTextureLoader::queueThumbnail(PendingThumbnail&& pending) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping || thumbnails.size() >= kPendingThumbnailLimit) return false;
        thumbnails.push_back(std::move(pending));
        if (worker.joinable()) {
            wake.notify_one();
            return true;
        }
    }
    startWorker();
    return true;
}

void FullTextureLoader::startWorker() {
    worker = std::thread([this] { work(); });
    pthread_setname_np(worker.native_handle(), "full-texture");  // for a reader of /proc or a debugger
}

std::vector<LevelResult> FullTextureLoader::takeFinished() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(finished, {});
}

bool FullTextureLoader::idle() {
    std::lock_guard<std::mutex> lock(mutex);
    return queue.empty() && inFlight == 0 && finished.empty() && thumbnails.empty() && !writing;
}

void FullTextureLoader::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !queue.empty() || !thumbnails.empty(); });
        if (stopping) return;
        if (queue.empty()) {
            PendingThumbnail pending = std::move(thumbnails.front());
            thumbnails.pop_front();
            writing = true;
            lock.unlock();
            // Named for what it does now, for a reader of /proc or a debugger.
            pthread_setname_np(pthread_self(), "thumbnails");
            writeOverviewThumbnail(pending);
            lock.lock();
            writing = false;
            continue;
        }
        LevelJob job = std::move(queue.front());
        queue.pop_front();
        inFlight = job.serial;
        inFlightLevel = job.level;
        lock.unlock();
        pthread_setname_np(pthread_self(), "full-texture");
        LevelResult result;
        result.serial = job.serial;
        result.level = job.level;
        // A file changed since its overview was made is not mixed into it.
        FileStamp now;
        if (now.read(job.stamp.path.c_str()) && now.sameFileAs(job.stamp)) {
            if (job.level == TextureLevel::Overview) {
                Overview overview = makeOverview(job.stamp, job.stamp.path.c_str(), job.sideLimit, false, true);
                result.decoded = overview.decoded;
                result.chain = std::move(overview.chain);
            } else {
                DecodedTexture decoded =
                    decodeTextureChain(job.stamp.path.c_str(), job.sideLimit, JpegDecoding::Reduced, job.stamp.page);
                result.decoded = decoded.decoded;
                result.chain = std::move(decoded.chain);
            }
        }
        lock.lock();
        inFlight = 0;
        if (stopping) return;  // the program is ending: nobody uploads it
        finished.push_back(std::move(result));
    }
}

bool FullTextureLoader::stopWithoutWaiting() {
    bool decoding;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queue.clear();
        finished.clear();
        thumbnails.clear();  // a thumbnail not written is only made again
        decoding = inFlight != 0 || writing;
    }
    wake.notify_all();
    if (!worker.joinable()) return true;
    // A worker between jobs returns as soon as it wakes; one decoding is
    // left to finish in the background, and the process does not wait.
    if (decoding) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

namespace {

// Made on first use and ended explicitly: no destructor runs at exit, when a
// detached worker may still be decoding into it.
FullTextureLoader* processLoader = nullptr;
FullTextureLoader* stillDecoding = nullptr;  // left to a detached worker, reachable to the end

}  // namespace

FullTextureLoader& theFullTextureLoader() {
    if (!processLoader) processLoader = new FullTextureLoader();
    return *processLoader;
}

bool endFullTextureLoader() {
    if (!processLoader) return true;
    const bool ended = processLoader->stopWithoutWaiting();
    if (ended)
        delete processLoader;
    else
        stillDecoding = processLoader;
    processLoader = nullptr;
    return ended;
}
