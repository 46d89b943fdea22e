#pragma once
// A main for the Google Benchmark benches that set a "ratio" counter against a baseline measured in
// the same run: every benchmark runs as usual, then each goal's ratio is printed with its verdict,
// and the process exits 1 when one is missed (2 when a judged benchmark gave no ratio).
#include <cstdio>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench_goals {

struct RatioGoal {
  std::string benchmark;  // the name's start, before any "/iterations:…"
  double most;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (const auto found = run.counters.find("ratio"); found != run.counters.end()) {
        ratios[run.benchmark_name()] = found->second.value;
      }
    }
  }
  std::map<std::string, double> ratios;
};

inline int run(int argc, char** argv, const std::vector<RatioGoal>& goals) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  int status = 0;
  for (const RatioGoal& goal : goals) {
    const auto found = std::find_if(reporter.ratios.begin(), reporter.ratios.end(),
                                    [&](const auto& entry) { return entry.first.starts_with(goal.benchmark); });
    if (found == reporter.ratios.end()) {
      std::printf("%s: no ratio (goal ≤ %.2f×: not judged)\n", goal.benchmark.c_str(), goal.most);
      status = 2;
      continue;
    }
    const bool met = found->second <= goal.most;
    std::printf("%s: ratio %.2f× its baseline (goal ≤ %.2f×: %s)\n", goal.benchmark.c_str(), found->second, goal.most,
                met ? "met" : "missed");
    if (!met && status == 0) status = 1;
  }
  return status;
}

}  // namespace bench_goals
