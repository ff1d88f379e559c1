/*
 * Takes timings or other samples of a figure and its baseline in turn, and prints them with their
 * ratios. The sampling functions fill a Paired, or one row per sampler, and printPaired reduces a
 * Paired to median, lowest and highest. Samples stay in their raw unit until printing, where a
 * Unit scales them.
 */
#include "paired.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench {

// Sorts its own copy, so the caller's order, which pairs the samples, is kept. 3, 1, 2 gives
// median 2; 4, 1, 3, 2 gives 2.5. An empty list returns the default Spread.
Spread spreadOf(std::vector<double> values) {
    Spread spread;
    if (values.empty()) return spread;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    spread.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    spread.low = values.front();
    spread.high = values.back();
    return spread;
}

Paired measurePaired(const std::string& figure, const std::string& baseline, int repetitions, const Sampler& sampleFigure,
                     const Sampler& sampleBaseline) {
    Paired result{figure, baseline, {}, {}, {}};
    for (int i = 0; i < repetitions; ++i) {
        double f, b;
        // The order flips each turn, so neither side always runs first and slow drift falls on
        // both.
        if (i % 2 == 0) {
            f = sampleFigure();
            b = sampleBaseline();
        } else {
            b = sampleBaseline();
            f = sampleFigure();
        }
        result.figureSamples.push_back(f);
        result.baselineSamples.push_back(b);
        // Each ratio compares two samples of the same turn. A zero baseline gives 0 instead of a
        // division, which keeps the three lists equally long, and that 0 counts in the spread.
        result.ratios.push_back(b != 0 ? f / b : 0);
    }
    return result;
}

// The optional prepare step runs before the clock starts, so its cost is not counted.
double secondsFor(const std::function<void()>& work, const std::function<void()>& prepare) {
    if (prepare) prepare();
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads the clock once around the whole run, so its cost is spread: 1,000 runs in 0.5 s give
// 0.0005. count must be above 0.
double secondsPerRun(int count, const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

namespace {

void printSpread(const Spread& s, const Unit& unit) {
    std::printf("%10.3f %-6s [%9.3f .. %9.3f]", s.median * unit.scale, unit.name, s.low * unit.scale,
                s.high * unit.scale);
}

const char* verdict(double median, double target) {
    if (target <= 0) return "";
    return median <= target ? "  met" : "  NOT met";
}

}  // namespace

// A null baselineUnit prints the baseline in the figure's unit. The ratios come from raw samples,
// so neither unit changes them.
void printPaired(const Paired& result, const Unit& unit, double ratioTarget, const Unit* baselineUnit) {
    Spread ratio = result.ratioSpread();
    std::printf("  %-52s ", result.figure.c_str());
    printSpread(result.figureSpread(), unit);
    std::printf("\n  %-52s ", ("  baseline: " + result.baseline).c_str());
    printSpread(result.baselineSpread(), baselineUnit ? *baselineUnit : unit);
    std::printf("\n  %-52s %10.3f x      [%9.3f .. %9.3f]  n=%zu", "  ratio", ratio.median, ratio.low, ratio.high,
                result.ratios.size());
    if (ratioTarget > 0) std::printf("  target <= %.2f x:%s", ratioTarget, verdict(ratio.median, ratioTarget));
    std::printf("\n");
    std::fflush(stdout);
}

void printRatio(const std::string& label, const std::vector<double>& ratios, double target) {
    Spread s = spreadOf(ratios);
    std::printf("  %-52s %10.3f x      [%9.3f .. %9.3f]  n=%zu", label.c_str(), s.median, s.low, s.high, ratios.size());
    if (target > 0) std::printf("  target <= %.2f x:%s", target, verdict(s.median, target));
    std::printf("\n");
    std::fflush(stdout);
}

void printHeading(const std::string& title) {
    std::printf("\n== %s ==\n", title.c_str());
    std::fflush(stdout);
}

void printNote(const std::string& text) {
    std::printf("  # %s\n", text.c_str());
    std::fflush(stdout);
}

}  // namespace bench

namespace bench {

std::vector<std::vector<double>> measureInterleaved(int repetitions, const std::vector<Sampler>& samplers) {
    size_t n = samplers.size();
    std::vector<std::vector<double>> samples(n, std::vector<double>(repetitions));
    for (int i = 0; i < repetitions; ++i)
        for (size_t k = 0; k < n; ++k) {
            // Each turn starts one sampler further on: three run as 0 1 2, then 1 2 0, then 2 0 1.
            // Results are still stored under the sampler's own index.
            size_t which = (k + i) % n;
            samples[which][i] = samplers[which]();
        }
    return samples;
}

Paired pairOf(const std::string& figure, const std::string& baseline, const std::vector<double>& figureSamples,
              const std::vector<double>& baselineSamples) {
    Paired result{figure, baseline, figureSamples, baselineSamples, {}};
    // Pairs by position up to the shorter list: 5 figures and 3 baselines give 3 ratios, while
    // both sample lists stay whole.
    for (size_t i = 0; i < figureSamples.size() && i < baselineSamples.size(); ++i)
        result.ratios.push_back(baselineSamples[i] != 0 ? figureSamples[i] / baselineSamples[i] : 0);
    return result;
}

}  // namespace bench
