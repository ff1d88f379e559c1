// The benchmark groups of orrelan-bench; each prints its figures beside the
// baselines it measured in the same run.
#pragma once

#include <string>

namespace bench {

struct Options {
    int repetitions = 9;
    std::string worldFolder;  // the generated run folder
    std::string only;         // one group, or all when empty
    std::string table;        // where the scale group writes its figures for the plot
};

void benchStartUp(const Options& options);
void benchFrames(const Options& options);
void benchMemory(const Options& options);
void benchPicking(const Options& options);
void benchSelection(const Options& options);
void benchCache(const Options& options);
void benchPrograms(const Options& options);  // only when asked by name
void benchPacing(const Options& options);
void benchSkyClear(const Options& options);  // at the display's size
void benchScale(const Options& options);
void benchHistory(const Options& options);
void benchKeeping(const Options& options);  // the kept arrangement's saves and looks

}  // namespace bench
