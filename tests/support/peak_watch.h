// The growth of this process's peak resident memory since the watch began, for tests that
// show a load holds nothing it refused.
#pragma once

#include <fstream>
#include <string>

struct PeakWatch {
    long startKb = residentKb("VmRSS:");

    PeakWatch() { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak starts again from now
    long growthMb() const { return (residentKb("VmHWM:") - startKb) / 1024; }

    static long residentKb(const std::string& field) {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
        return 0;
    }
};
