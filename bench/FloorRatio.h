// bench/FloorRatio.h
#pragma once
// A benchmark main that prints, after the usual table, each measured figure against its floor
// measured in the same run: a ratio is only meaningful when both sides saw the same machine load.
// The smallest time of each benchmark over its repetitions counts (the least disturbed run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quib::bench {

class TFloorReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double t = run.GetAdjustedRealTime();
            auto [it, added] = Fastest.emplace(run.run_name.function_name, t);
            if (!added) it->second = std::min(it->second, t);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Fastest;
};

// pairs: {figure, floor}, the benchmark names. Returns the process's exit code.
inline int RunWithFloors(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TFloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [figure, floor] : pairs) {
        const auto f = reporter.Fastest.find(figure), b = reporter.Fastest.find(floor);
        if (f == reporter.Fastest.end() || b == reporter.Fastest.end() || b->second <= 0) continue;
        std::printf("%s / %s: %.3g / %.3g = %.2fx\n", figure.c_str(), floor.c_str(), f->second, b->second,
                    f->second / b->second);
    }
    return 0;
}

}  // namespace quib::bench
