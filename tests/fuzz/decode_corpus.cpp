// Runs every decoder over a corpus of files: each path read from standard
// input (one a line) is decoded as the loader decodes a document's overview,
// and one line tells what came of it. Run in the sanitized build over the
// images other packages ship, it shows whether any file crashes a decoder
// or makes a sanitizer report; the outcome lines make a corpus comparable
// from one run to the next. With --threads N, N threads decode the whole
// corpus at once, each file on every thread (for a ThreadSanitizer build),
// and the first thread's outcomes are printed.
#include <IL/il.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "assets/file_decode.h"

namespace {

std::string outcomeOf(const std::string& path) {
    DecodeLimits limits;
    limits.sideLimit = 512;
    limits.reducedJpeg = true;
    const DecodedPixels pixels = decodeFile(path.c_str(), limits);
    if (pixels.decoded()) return "shown " + std::to_string(pixels.imageWidth) + 'x' + std::to_string(pixels.imageHeight) + '\n';
    if (pixels.conversionFailed) return "not converted\n";
    return pixels.reportLines.empty() ? decodeFailureLine(pixels.failure) : pixels.reportLines;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 2 && !std::strcmp(argv[1], "--threads") ? std::max(1, std::atoi(argv[2])) : 1;
    ilInit();
    std::vector<std::string> paths;
    for (std::string path; std::getline(std::cin, path);) paths.push_back(path);
    std::vector<std::thread> others;
    for (int t = 1; t < threads; ++t)
        others.emplace_back([&paths, t] {
            for (std::size_t i = 0; i < paths.size(); ++i) outcomeOf(paths[(i + t) % paths.size()]);
        });
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::cout << paths[i] << '\t' << outcomeOf(paths[i]);
        std::cout.flush();
    }
    for (std::thread& other : others) other.join();
    return 0;
}
