#pragma once
// Google Benchmark's console report, followed by every benchmark's real time
// as a ratio of one baseline benchmark's (or of its group's baseline),
// measured in the same run. With --benchmark_repetitions the medians are
// compared, which a busy machine disturbs less than the means; runs that
// stopped with an error are left out.

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(std::string baseline)
        : m_baseline(std::move(baseline))
    {
    }
    // Benchmarks named "<group>/<variant>", each compared with the baseline
    // variant of its own group.
    struct PerGroup
    {
        std::string baseline;
    };
    explicit RatioReporter(PerGroup perGroup)
        : m_baseline(std::move(perGroup.baseline))
        , m_grouped(true)
    {
    }

    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &run : reports) {
            if (runFailed(run, 0))
                continue;
            Times &times = m_times[run.run_name.function_name];
            if (run.run_type == Run::RT_Iteration) {
                times.sum += run.GetAdjustedRealTime();
                times.count += 1;
            } else if (run.aggregate_name == "median") {
                times.median = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (m_grouped) {
            // "<group>/<variant>" against "<group>/<baseline>".
            for (const auto &[name, times] : m_times) {
                const std::string::size_type slash = name.find('/');
                if (slash == std::string::npos || name.compare(slash + 1, std::string::npos, m_baseline) == 0)
                    continue;
                const auto baseline = m_times.find(name.substr(0, slash + 1) + m_baseline);
                if (baseline != m_times.end())
                    std::printf("ratio %-28s /%s: %.3f\n", name.c_str(), baseline->first.c_str(),
                                times.typical() / baseline->second.typical());
            }
            std::fflush(stdout);
            return;
        }
        const auto baseline = m_times.find(m_baseline);
        if (baseline == m_times.end())
            return;
        for (const auto &[name, times] : m_times) {
            if (name != m_baseline)
                std::printf("ratio %-28s /%s: %.3f\n", name.c_str(), m_baseline.c_str(),
                            times.typical() / baseline->second.typical());
        }
        std::fflush(stdout);
    }

private:
    struct Times
    {
        double sum = 0;
        int count = 0;
        std::optional<double> median;

        double typical() const { return median ? *median : sum / count; }
    };
    const std::string m_baseline;
    const bool m_grouped = false;
    std::map<std::string, Times> m_times;
};

} // namespace bench
