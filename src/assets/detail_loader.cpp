/*
 * Decodes files on one background thread: replaceQueue swaps in the jobs wanted now, work()
 * decodes them one by one from the front, and takeFinished hands over what is done. The mutex
 * guards queue, inFlight, finished and stopping, but is let go during a decode, so these calls do
 * not wait for one. The thread starts with the first queue that is not empty.
 */
#include "assets/detail_loader.h"

#include <algorithm>
#include <utility>

#include "assets/texture_loader.h"

DetailLoader::~DetailLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    // Waits out a decode in progress; a loader that never started its thread has nothing to join.
    if (worker.joinable()) worker.join();
}

void DetailLoader::replaceQueue(std::vector<DetailJob> jobs) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A file being decoded, or decoded and not yet uploaded, is not decoded again.
        auto underWay = [this](const DetailJob& job) {
            // inFlight is 0 while nothing is being decoded, so a job's serial must not be 0: it
            // would be dropped here.
            return job.serial == inFlight || std::any_of(finished.begin(), finished.end(), [&](const DetailResult& r) {
                       return r.serial == job.serial;
                   });
        };
        jobs.erase(std::remove_if(jobs.begin(), jobs.end(), underWay), jobs.end());
        queue.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        if (queue.empty() || worker.joinable()) {
            wake.notify_one();
            return;
        }
    }
    worker = std::thread([this] { work(); });
}

std::vector<DetailResult> DetailLoader::takeFinished() {
    std::lock_guard<std::mutex> lock(mutex);
    return std::exchange(finished, {});
}

bool DetailLoader::idle() {
    std::lock_guard<std::mutex> lock(mutex);
    return queue.empty() && inFlight == 0 && finished.empty();
}

void DetailLoader::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (stopping) return;
        DetailJob job = std::move(queue.front());
        queue.pop_front();
        inFlight = job.serial;
        lock.unlock();
        DetailResult result;
        result.serial = job.serial;
        // A file changed since its overview was made is not mixed into it.
        FileStamp now;
        if (now.read(job.stamp.path.c_str()) && now.sameFileAs(job.stamp)) {
            DecodedTexture decoded =
                decodeTextureChain(job.stamp.path.c_str(), job.sideLimit, JpegDecoding::Reduced, job.stamp.page);
            result.decoded = decoded.decoded;
            result.chain = std::move(decoded.chain);
        }
        lock.lock();
        // Cleared under the same lock as the push, so idle() cannot catch the job in neither
        // place. A file that failed the stamp check is pushed too.
        inFlight = 0;
        finished.push_back(std::move(result));
    }
}

DetailLoader& theDetailLoader() {
    static DetailLoader loader;
    return loader;
}
