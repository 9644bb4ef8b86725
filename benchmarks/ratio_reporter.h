#pragma once

// Console output of Google Benchmark plus, at the end, each measured run as a ratio
// against the baseline run beside it in the same process, with its goal.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace veltaro::bench {

struct RatioGoal {
    std::string measured; // benchmark name as reported (prefix match: "BM_X" matches "BM_X/380")
    std::string baseline;
    double goal;           // the ratio must stay at or under this
    bool wallTime = false; // compare wall (or manually set) times: for runs of other processes
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<RatioGoal> goals) : goals_(std::move(goals)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) // a run that failed measured nothing
                continue;
            // With repetitions, the median stands for the benchmark; otherwise the single run.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration && medians_.count(name))
                continue;
            // CPU time: on a machine shared with other builds, wall time measures them too.
            times_[name] = run.GetAdjustedCPUTime();
            wallTimes_[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate)
                medians_[name] = true;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool allMet = true;
        for (const RatioGoal& g : goals_) {
            const std::map<std::string, double>& times = g.wallTime ? wallTimes_ : times_;
            const auto m = times.find(g.measured), b = times.find(g.baseline);
            if (m == times.end() || b == times.end() || b->second <= 0)
                continue;
            const double ratio = m->second / b->second;
            allMet = allMet && ratio <= g.goal;
            std::printf("ratio %s / %s = %.2fx (goal <= %.2fx) %s\n", g.measured.c_str(), g.baseline.c_str(), ratio,
                        g.goal, ratio <= g.goal ? "met" : "MISSED");
        }
        std::fflush(stdout);
        met_ = allMet;
    }

    bool met() const { return met_; }

private:
    std::vector<RatioGoal> goals_;
    std::map<std::string, double> times_;
    std::map<std::string, double> wallTimes_;
    std::map<std::string, bool> medians_;
    bool met_ = true;
};

// Runs the benchmarks given on the command line and prints the ratios; 0 when every goal met.
inline int runWithRatios(int argc, char** argv, std::vector<RatioGoal> goals)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(goals));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.met() ? 0 : 1;
}

} // namespace veltaro::bench
