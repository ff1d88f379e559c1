/*
 * Repeats a caller's check with a sleep between tries; the deadline is looked at only between
 * calls, so a slow condition can overrun it.
 */
#include "polling.h"

#include <thread>

namespace e2e {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval) {
    Deadline deadline(timeout);
    while (!deadline.passed()) {
        if (condition()) return true;
        std::this_thread::sleep_for(interval);
    }
    return condition();
}

void pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace e2e
