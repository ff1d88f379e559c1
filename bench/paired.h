// Paired measurements for a noisy shared machine: a figure and its baseline
// are timed side by side, interleaved, repeated, and reported as medians,
// spreads and the ratio of each pair. It decides nothing about pass or fail.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// One sample of a quantity in its own unit (seconds, bytes, frames).
using Sampler = std::function<double()>;

struct Spread {
    double median = 0, low = 0, high = 0;  // low and high: the smallest and largest sample
};
Spread spreadOf(std::vector<double> values);

struct Paired {
    std::string figure, baseline;
    std::vector<double> figureSamples, baselineSamples, ratios;  // ratios pair sample i with sample i
    Spread figureSpread() const { return spreadOf(figureSamples); }
    Spread baselineSpread() const { return spreadOf(baselineSamples); }
    Spread ratioSpread() const { return spreadOf(ratios); }
};

// Alternates which of the two goes first from one repetition to the next, so
// a drift of the machine's speed falls on both alike.
Paired measurePaired(const std::string& figure, const std::string& baseline, int repetitions, const Sampler& sampleFigure,
                     const Sampler& sampleBaseline);

// Seconds for one run of `work`; `prepare` (untimed) runs first.
double secondsFor(const std::function<void()>& work, const std::function<void()>& prepare = nullptr);
// The mean of `count` runs of `work`, in seconds per run.
double secondsPerRun(int count, const std::function<void()>& work);

// How a figure is printed: a unit and its scale from the sampled unit.
struct Unit {
    const char* name;
    double scale;
};
inline const Unit kMilliseconds{"ms", 1e3};
inline const Unit kMicroseconds{"us", 1e6};
inline const Unit kKibibytes{"KiB", 1.0 / 1024};
inline const Unit kFrames{"frames", 1};

// One line per pair: figure median [low..high], baseline likewise, ratio
// median [low..high], and the target with whether the median meets it
// (target <= 0: no target).
void printPaired(const Paired& result, const Unit& unit, double ratioTarget = 0, const Unit* baselineUnit = nullptr);
// A derived ratio, for example per-object costs, as median [low..high].
void printRatio(const std::string& label, const std::vector<double>& ratios, double target = 0);
void printHeading(const std::string& title);
void printNote(const std::string& text);

}  // namespace bench

namespace bench {

// Several quantities sampled in turn, the one to start rotating from one
// repetition to the next; samples[k][i] is quantity k in repetition i.
std::vector<std::vector<double>> measureInterleaved(int repetitions, const std::vector<Sampler>& samplers);
// Two columns of measureInterleaved as a pair.
Paired pairOf(const std::string& figure, const std::string& baseline, const std::vector<double>& figureSamples,
              const std::vector<double>& baselineSamples);

}  // namespace bench
