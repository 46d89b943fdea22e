#pragma once
// How the frame benchmarks time one step and sum up a run: microseconds of the steady clock, the median.
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench_timing {

inline double median_us(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double time_us(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench_timing
