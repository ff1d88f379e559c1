// SwapRecorder: counts the frames the code under test presents and lets a
// test look at each one just before it is shown. Does not change what is shown.
#pragma once

#include <functional>

struct SwapRecorder {
    int swaps = 0;
    std::function<void()> beforeSwap;  // runs with the finished frame still in the back buffer

    SwapRecorder();   // becomes the one active recorder
    ~SwapRecorder();
    SwapRecorder(const SwapRecorder&) = delete;
    SwapRecorder& operator=(const SwapRecorder&) = delete;
};
