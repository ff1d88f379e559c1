// What the two decoding pools share about their threads: how many the
// machine gives them, and how they end.
#pragma once
#include <thread>
#include <vector>

// Every core but one (the GL thread's), at least one.
unsigned coresButOne();

// Workers told to stop and woken: those between jobs are joined; while any
// still decodes (`someBusy`), all are left to end in the background and the
// process does not wait. True when every one was joined.
bool endWorkers(std::vector<std::thread>& workers, bool someBusy);
