// The benches' verdicts: each figure that has a target is printed on one line of its own, which
// scripts/bench gathers into the summary at the end of the run.
//   target: WHAT | FIGURE | TARGET | met|MISSED
#pragma once

#include <cstdio>
#include <span>
#include <string>

namespace bench {

inline void PrintTarget(const char* what, const std::string& figure, const char* target, bool met) {
    std::printf("target: %s | %s | %s | %s\n", what, figure.c_str(), target, met ? "met" : "MISSED");
}

// A ratio against its limit: met when it is at most the limit.
inline void PrintRatio(const char* what, double ratio, double limit, const char* target) {
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.3f", ratio);
    PrintTarget(what, figure, target, ratio > 0 && ratio <= limit);
}

// How much a series of samples taken at equal steps rises from its first to its last sample along
// its least-squares line: a flat series rises about nothing, one that grows by its whole growth.
inline double Rise(std::span<const double> samples) {
    const size_t n = samples.size();
    if (n < 2) return 0;
    double meanX = (n - 1) / 2.0, meanY = 0;
    for (double y : samples)
        meanY += y / n;
    double covariance = 0, variance = 0;
    for (size_t i = 0; i < n; ++i) {
        covariance += (i - meanX) * (samples[i] - meanY);
        variance += (i - meanX) * (i - meanX);
    }
    return covariance / variance * (n - 1);
}

}  // namespace bench
