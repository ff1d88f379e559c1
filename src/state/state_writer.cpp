/*
 * Passes arrangements from the calling thread to a writer thread through a single waiting slot,
 * and brings the results back in a list. hand() fills the slot and starts the thread when none
 * runs, run() empties it and writes, and collect() takes the results. The mutex guards the slot,
 * the serials and the list; one condition variable announces a filled slot, a finished write and a
 * stop.
 */
#include "state/state_writer.h"

#include <utility>

#include "state/arrangement_json.h"

FileWrite writeArrangement(const std::string& path, Arrangement arrangement, const FileCounts* alsoRemoved) {
    if (alsoRemoved)
        for (const auto& [file, count] : *alsoRemoved) arrangement.removed[file] += count;
    std::string text = arrangementToJson(arrangement);
    // What the reader would refuse is not written: the last good file stays.
    if (text.size() > kMaxStateFileBytes) {
        FileWrite refused;
        refused.problem = throughLinks(path) + ": it would be larger than 64 MiB (" +
                          std::to_string(text.size() >> 20) + " MiB for " +
                          std::to_string(arrangement.documents.size()) + " documents)";
        return refused;
    }
    return writeFileAtomically(path, text);
}

std::uint64_t StateWriter::hand(const std::string& path, Arrangement arrangement,
                                std::shared_ptr<const FileCounts> alsoRemoved) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!thread.joinable()) {
        // Cleared for a start after stop(): left set, run() would end after its first job and
        // later ones would stay in the slot.
        stopping = false;
        thread = std::thread(&StateWriter::run, this);
    }
    // A job still waiting is replaced; it counts as settled.
    waiting = Job{++handed, path, std::move(arrangement), std::move(alsoRemoved)};
    changed.notify_all();
    return handed;
}

std::vector<StateWrite> StateWriter::collect() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<StateWrite> finished;
    finished.swap(done);
    return finished;
}

void StateWriter::waitUntilSettled() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return settled == handed; });
}

void StateWriter::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!thread.joinable()) return;
        stopping = true;
        changed.notify_all();
    }
    // Joined with the mutex free, since run() needs it to finish.
    thread.join();
}

void StateWriter::run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return waiting.has_value() || stopping; });
        if (!waiting) return;  // stopping, with nothing left to write
        Job job = std::move(*waiting);
        waiting.reset();
        // Unlocked while writing, so that hand() and collect() need not wait for the disk.
        lock.unlock();
        FileWrite result = writeArrangement(job.path, std::move(job.arrangement), job.alsoRemoved.get());
        lock.lock();
        done.push_back({job.serial, std::move(result)});
        // Skips replaced jobs: if 3 replaced 2 while 1 was being written, this goes from 1 to 3.
        settled = job.serial;
        changed.notify_all();
    }
}
