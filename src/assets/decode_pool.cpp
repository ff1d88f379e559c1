#include "assets/decode_pool.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "assets/worker_threads.h"

namespace {

// The stamp is read before the overview is made: a file changed meanwhile is
// read again later. Only a regular file's thumbnails are read or written.
DecodedOverview overviewOfFile(const std::string& path, int sideLimit) {
    DecodedOverview result;
    result.shareable = result.stamp.read(path.c_str());
    result.overview =
        makeOverview(result.stamp, path.c_str(), sideLimit, true, result.shareable, &result.failureReport);
    result.ready = true;
    return result;
}

}  // namespace

DecodePool::~DecodePool() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers)
        if (worker.joinable()) worker.join();
}

void DecodePool::start(std::vector<std::string> files, int limit, unsigned threads, std::size_t ahead) {
    paths = std::move(files);
    sideLimit = limit;
    window = std::max<std::size_t>(1, ahead);
    results.assign(paths.size(), DecodedOverview{});
    threads = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(1, paths.size()))));
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([this] { work(); });
        pthread_setname_np(workers.back().native_handle(), "overviews");  // for a reader of /proc or a debugger
    }
}

void DecodePool::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] {
            return stopping || nextToDecode >= paths.size() || nextToDecode < nextToTake + window;
        });
        if (stopping || nextToDecode >= paths.size()) return;
        const std::size_t index = nextToDecode++;
        ++decoding;
        const std::string& path = paths[index];  // never changed while workers run
        lock.unlock();
        DecodedOverview result = overviewOfFile(path, sideLimit);
        PendingThumbnail thumbnail;
        const bool thumbnailDue = std::exchange(result.overview.thumbnailDue, false);
        if (thumbnailDue) thumbnail = pendingThumbnailOf(result.stamp, result.overview);
        lock.lock();
        if (stopping) {  // the program is ending: nobody uploads it
            --decoding;
            return;
        }
        results[index] = std::move(result);
        finished.notify_all();
        // Written after the result is in, so the GL thread need not wait for
        // it; the temporary-and-rename leaves a whole thumbnail however many
        // workers write the same one at once.
        if (thumbnailDue) {
            lock.unlock();
            writeOverviewThumbnail(thumbnail);
            lock.lock();
        }
        --decoding;
        if (stopping) return;
    }
}

bool DecodePool::waitFor(std::size_t index, int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex);
    return finished.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return results[index].ready; });
}

DecodedOverview DecodePool::take(std::size_t index) {
    DecodedOverview taken;
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [&] { return results[index].ready; });
        taken = std::exchange(results[index], DecodedOverview{});
        nextToTake = index + 1;
    }
    wake.notify_all();  // the window moved on
    return taken;
}

bool DecodePool::stopWithoutWaiting() {
    bool busy;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        busy = decoding > 0;
        for (DecodedOverview& result : results) result = DecodedOverview{};
    }
    wake.notify_all();
    return endWorkers(workers, busy);
}

unsigned decodeThreadCount() { return coresButOne(); }

void boundMallocArenas() { mallopt(M_ARENA_MAX, 2); }

namespace {

// Made by a loading pass and ended explicitly: no destructor runs at exit,
// when a detached worker may still be decoding into it.
DecodePool* processPool = nullptr;
DecodePool* stillDecoding = nullptr;  // left to detached workers, reachable to the end

}  // namespace

DecodePool& beginDecodePool() {
    finishDecodePool();
    processPool = new DecodePool();
    return *processPool;
}

void finishDecodePool() {
    delete processPool;
    processPool = nullptr;
}

bool endDecodePool() {
    if (!processPool) return true;
    const bool ended = processPool->stopWithoutWaiting();
    if (ended)
        delete processPool;
    else
        stillDecoding = processPool;
    processPool = nullptr;
    return ended;
}
