// Waiting for something to become true, for slow software rendering (especially under sanitizers).
// Time-outs only bound a wait so a broken program fails instead of hanging; nothing here measures speed.
#pragma once

#include <chrono>
#include <functional>

namespace e2e {

// Generous defaults: a sanitized llvmpipe frame can take seconds on a busy machine.
constexpr std::chrono::milliseconds kLongWait = std::chrono::seconds(60);
constexpr std::chrono::milliseconds kPollInterval = std::chrono::milliseconds(100);

struct Deadline {
    std::chrono::steady_clock::time_point end;
    explicit Deadline(std::chrono::milliseconds timeout) : end(std::chrono::steady_clock::now() + timeout) {}
    bool passed() const { return std::chrono::steady_clock::now() >= end; }
};

// Calls `condition` until it returns true (result true) or `timeout` passes (result false).
// It is always tried at least once, and once more after the deadline.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kLongWait,
               std::chrono::milliseconds interval = kPollInterval);

void pause(std::chrono::milliseconds duration);

}  // namespace e2e
