// StateWriter: serialises and writes arrangements on a thread of its own, so
// that saving a large world never stalls a frame. Writes are made in the
// order they are handed in; one handed while an earlier one still waits
// replaces it, as it would have been written over at once anyway.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "state/arrangement.h"
#include "state/state_file.h"

struct StateWrite {
    std::uint64_t serial = 0;  // as hand() gave it
    FileWrite result;
};

struct StateWriter {
    struct Job {
        std::uint64_t serial = 0;
        std::string path;
        Arrangement arrangement;
        std::shared_ptr<const FileCounts> alsoRemoved;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::thread thread;           // started by the first hand()
    std::optional<Job> waiting;   // the next to write
    std::uint64_t handed = 0;     // the serial of the last job handed in
    std::uint64_t settled = 0;    // every job up to this one is written, failed or replaced
    std::vector<StateWrite> done;  // finished and not yet collected
    bool stopping = false;

    // Takes the arrangement to write, with the files removed before this run
    // added to its own (read and left unchanged here); its serial.
    std::uint64_t hand(const std::string& path, Arrangement arrangement,
                       std::shared_ptr<const FileCounts> alsoRemoved = nullptr);
    // The writes finished since the last call, in order.
    std::vector<StateWrite> collect();
    // Until everything handed in so far is written (or failed).
    void waitUntilSettled();
    // Finishes what was handed in, then ends the thread.
    void stop();
    ~StateWriter() { stop(); }

    void run();
};

// The arrangement's text written whole to `path`, its removed files counted
// with `alsoRemoved` (may be null), unless it is larger than the reader
// accepts: then nothing is written and the problem says so.
FileWrite writeArrangement(const std::string& path, Arrangement arrangement,
                           const FileCounts* alsoRemoved = nullptr);
