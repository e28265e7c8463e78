#pragma once
// Runs the registered benchmarks and prints, for each pair (ours, reference), both
// times per iteration and their ratio; for benchmarks run with repetitions, the
// median of the repetitions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchcompare {

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perIteration[r.benchmark_name()] = r.GetAdjustedRealTime() * UnitScale(r.time_unit);
            else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                perIteration[r.run_name.function_name] = r.GetAdjustedRealTime() * UnitScale(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    static double UnitScale(benchmark::TimeUnit u) {
        switch (u) {
        case benchmark::kNanosecond: return 1e-9;
        case benchmark::kMicrosecond: return 1e-6;
        case benchmark::kMillisecond: return 1e-3;
        default: return 1.0;
        }
    }
    std::map<std::string, double> perIteration;  // seconds
};

// pairs: (our benchmark's name, reference's name, what the ratio means)
inline int Main(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs) {
    benchmark::Initialize(&argc, argv);
    Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    for (const auto& p : pairs) {
        auto a = rec.perIteration.find(p.first), b = rec.perIteration.find(p.second);
        if (a == rec.perIteration.end() || b == rec.perIteration.end()) continue;
        std::printf("%-28s %10.3f us   %-28s %10.3f us   ratio ours/reference %.3f\n", p.first.c_str(), a->second * 1e6,
                    p.second.c_str(), b->second * 1e6, a->second / b->second);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchcompare
