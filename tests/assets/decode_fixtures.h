// What the tests of the decoding threads share: pictures of every kind the loader reads, the
// comparison of two chains byte for byte, and a wait with a deadline.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "assets/texture_cache.h"

// A shell command, its output dropped: true when it succeeded.
bool run(const std::string& command);
// Polls every millisecond, for at most two minutes.
bool waitUntil(const std::function<bool()>& condition);
// A picture of seeded noise with some structure, so every format and scale has work to do.
void writeNoisePpm(const std::string& path, int width, int height, unsigned seed);
// Every kind the loader reads, its own decoders and DevIL's, a text page and two broken files,
// written into the working folder; their absolute paths.
std::vector<std::string> mixedFolder();
void expectSameChain(const MipmapChain& pooled, const MipmapChain& alone);
