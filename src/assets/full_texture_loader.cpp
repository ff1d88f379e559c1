#include "assets/full_texture_loader.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

#include "assets/overview_source.h"
#include "assets/texture_loader.h"
#include "assets/worker_threads.h"

unsigned fullTextureThreadCount() { return std::clamp(coresButOne(), 1u, kFullTextureThreadLimit); }

FullTextureLoader::FullTextureLoader(unsigned threads) : threadCount(std::max(threads, 1u)) {}

FullTextureLoader::~FullTextureLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    for (std::thread& worker : workers)
        if (worker.joinable()) worker.join();
}

// A file being decoded, or decoded and not yet uploaded, is not decoded again.
bool FullTextureLoader::underWay(const LevelJob& job) const {
    auto same = [&](unsigned long serial, TextureLevel level) { return serial == job.serial && level == job.level; };
    return std::any_of(inFlight.begin(), inFlight.end(), [&](const LevelJob& j) { return same(j.serial, j.level); }) ||
           std::any_of(finished.begin(), finished.end(), [&](const LevelResult& r) { return same(r.serial, r.level); });
}

void FullTextureLoader::replaceQueue(std::vector<LevelJob> jobs) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [this](const LevelJob& job) { return underWay(job); }),
                   jobs.end());
        queue.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        if (queue.empty() || !workers.empty()) {
            wake.notify_all();
            return;
        }
    }
    startWorkers();
}

bool FullTextureLoader::queueThumbnail(PendingThumbnail&& pending) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping || thumbnails.size() >= kPendingThumbnailLimit) return false;
        thumbnails.push_back(std::move(pending));
        if (!workers.empty()) {
            wake.notify_one();
            return true;
        }
    }
    startWorkers();
    return true;
}

// Only the GL thread starts them, so the list is not read meanwhile.
void FullTextureLoader::startWorkers() {
    for (unsigned i = 0; i < threadCount; ++i) {
        workers.emplace_back([this] { work(); });
    }
}

std::vector<LevelResult> FullTextureLoader::takeFinished() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(finished, {});
}

bool FullTextureLoader::idle() {
    std::lock_guard<std::mutex> lock(mutex);
    return queue.empty() && inFlight.empty() && finished.empty() && thumbnails.empty() && writing == 0;
}

std::size_t FullTextureLoader::decodesInFlight() {
    std::lock_guard<std::mutex> lock(mutex);
    return inFlight.size();
}

// Each worker names itself for what it does at the moment, for a reader of
// /proc or a debugger: "full-texture" only while it decodes one.
void FullTextureLoader::work() {
    pthread_setname_np(pthread_self(), "texture-idle");
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !queue.empty() || !thumbnails.empty(); });
        if (stopping) return;
        if (queue.empty())
            writeNextThumbnail(lock);
        else
            decodeNextJob(lock);
    }
}

void FullTextureLoader::writeNextThumbnail(std::unique_lock<std::mutex>& lock) {
    PendingThumbnail pending = std::move(thumbnails.front());
    thumbnails.pop_front();
    ++writing;
    lock.unlock();
    pthread_setname_np(pthread_self(), "thumbnails");
    writeOverviewThumbnail(pending);
    pthread_setname_np(pthread_self(), "texture-idle");
    lock.lock();
    --writing;
}

void FullTextureLoader::decodeNextJob(std::unique_lock<std::mutex>& lock) {
    inFlight.push_back(std::move(queue.front()));
    queue.pop_front();
    const LevelJob job = inFlight.back();
    lock.unlock();
    pthread_setname_np(pthread_self(), "full-texture");
    LevelResult result = decodeLevel(job);
    pthread_setname_np(pthread_self(), "texture-idle");
    lock.lock();
    inFlight.erase(std::find_if(inFlight.begin(), inFlight.end(), [&](const LevelJob& j) {
        return j.serial == job.serial && j.level == job.level;
    }));
    if (stopping) return;  // the program is ending: nobody uploads it
    finished.push_back(std::move(result));
}

namespace {

bool stillTheFile(const FileStamp& stamp) {
    FileStamp now;
    return now.read(stamp.path.c_str()) && now.sameFileAs(stamp);
}

}  // namespace

// A file changed since its overview was made is not mixed into it, nor one
// changed while it was read.
LevelResult decodeLevel(const LevelJob& job) {
    LevelResult result;
    result.serial = job.serial;
    result.level = job.level;
    if (!stillTheFile(job.stamp)) return result;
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
    if (result.decoded && !stillTheFile(job.stamp)) {
        result.decoded = false;
        result.chain = MipmapChain();
    }
    return result;
}

bool FullTextureLoader::stopWithoutWaiting() {
    bool decoding;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queue.clear();
        finished.clear();
        thumbnails.clear();  // a thumbnail not written is only made again
        decoding = !inFlight.empty() || writing != 0;
    }
    wake.notify_all();
    return endWorkers(workers, decoding);
}

namespace {

// Made on first use and ended explicitly: no destructor runs at exit, when a
// detached worker may still be decoding into it.
FullTextureLoader* processLoader = nullptr;
FullTextureLoader* stillDecoding = nullptr;  // left to detached workers, reachable to the end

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
