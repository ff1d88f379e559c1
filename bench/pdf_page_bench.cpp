// orrelan-pdf-pages FILE...: what drawing a PDF page in the helper process costs beside
// drawing it in this process with the same poppler call, side by side in one run: each
// file's first page at the overview's side (512) and the full texture's (2048), the two ways
// taken in turn, medians in milliseconds and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "assets/pdf_decode.h"
#include "assets/pdf_page_render.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

template <typename Draw>
double millisecondsOf(Draw draw) {
    const Clock::time_point start = Clock::now();
    const DecodedPixels pixels = draw();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!pixels.decoded()) std::fprintf(stderr, "a page was not drawn\n");
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: orrelan-pdf-pages FILE...\n");
        return 2;
    }
    std::printf("%-6s %8s %14s %14s %8s\n", "side", "pages", "in process ms", "helper ms", "ratio");
    for (int side : {512, 2048}) {
        std::vector<double> inProcess, helper;
        for (int i = 1; i < argc; ++i) {
            inProcess.push_back(millisecondsOf([&] { return renderPdfPage(argv[i], side, 0); }));
            helper.push_back(millisecondsOf([&] { return decodePdf(argv[i], side, 0); }));
        }
        const double a = median(inProcess), b = median(helper);
        std::printf("%-6d %8d %14.2f %14.2f %8.2f\n", side, argc - 1, a, b, b / a);
    }
    return 0;
}
