// Watching the private display quickly: a capture that reads the X image's bytes directly
// (the common 32-bit TrueColor layout, else the harness's own capture), polling it until a
// condition holds, and an exact comparison of two captures' regions.
#pragma once

#include "scenario.h"

#include <chrono>
#include <functional>

namespace reliability {

e2e::Image grabScreen(Display* display);

// Polls grabScreen until `condition` holds (true) or `timeout` passes or the program under
// test has ended (false); `latest` gets the last capture.
bool watchScreen(e2e::OrrelanWorldTest& test, const std::function<bool(const e2e::Image&)>& condition,
                 std::chrono::milliseconds timeout, e2e::Image* latest = nullptr);

// The same pixels in `region` of both captures.
bool identicalIn(const e2e::Image& a, const e2e::Image& b, e2e::Rect region);

}  // namespace reliability
