/*
 * Sizes a thread pool and ends its workers.
 */
#include "assets/worker_threads.h"

unsigned coresButOne() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when unknown, which also gives one worker.
    return cores > 1 ? cores - 1 : 1;
}

bool endWorkers(std::vector<std::thread>& workers, bool someBusy) {
    for (std::thread& worker : workers) {
        if (!worker.joinable()) continue;
        if (someBusy)
            worker.detach();
        else
            worker.join();
    }
    return !someBusy;
}
