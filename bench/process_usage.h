// What this process costs over a window of wall time: CPU seconds and context switches for the
// whole process and for each group of its threads (threads of one name, a trailing number
// dropped). Read from getrusage and /proc/self/task, so the figures include every thread.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench_usage {

struct ThreadSample {
  std::string group;
  double cpu_s = 0;
  long switches = 0;
  bool realtime = false;
};

struct Sample {
  std::chrono::steady_clock::time_point wall;
  double cpu_s = 0;
  long switches = 0;
  std::map<long, ThreadSample> threads;  // by thread id
};

inline std::string thread_group(std::string name) {
  while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == ' ')) {
    name.pop_back();
  }
  return name.empty() ? "unnamed" : name;
}

inline ThreadSample read_thread(const std::filesystem::path& task) {
  ThreadSample sample;
  std::ifstream comm(task / "comm");
  std::string name;
  std::getline(comm, name);
  sample.group = thread_group(name);
  // schedstat's first field is the thread's time on a CPU in nanoseconds.
  std::ifstream schedstat(task / "schedstat");
  long long run_ns = 0;
  schedstat >> run_ns;
  sample.cpu_s = double(run_ns) / 1e9;
  // The scheduling policy is the 41st field of stat, the 39th after the parenthesised name.
  std::ifstream stat(task / "stat");
  const std::string text(std::istreambuf_iterator<char>(stat), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int n = 0; n < 39 && fields >> field; ++n) {
  }
  sample.realtime = field == "1" || field == "2";  // SCHED_FIFO, SCHED_RR
  std::ifstream status(task / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
      sample.switches += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return sample;
}

inline Sample sample_now() {
  Sample sample;
  sample.wall = std::chrono::steady_clock::now();
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  sample.cpu_s = double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  sample.switches = usage.ru_nvcsw + usage.ru_nivcsw;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    sample.threads.emplace(std::stol(task.path().filename()), read_thread(task.path()));
  }
  return sample;
}

struct GroupRate {
  double cpu_ms_per_s = 0;
  double switches_per_s = 0;
};

struct Window {
  double cpu_s_per_s = 0;
  double switches_per_s = 0;
  int realtime_threads = 0;
  std::map<std::string, GroupRate> groups;  // threads alive over the whole window
};

inline Window between(const Sample& begin, const Sample& end) {
  Window window;
  const double wall = std::chrono::duration<double>(end.wall - begin.wall).count();
  window.cpu_s_per_s = (end.cpu_s - begin.cpu_s) / wall;
  window.switches_per_s = double(end.switches - begin.switches) / wall;
  for (const auto& [id, thread] : end.threads) {
    const auto start = begin.threads.find(id);
    if (start == begin.threads.end()) continue;
    window.realtime_threads += thread.realtime ? 1 : 0;
    auto& group = window.groups[thread.group];
    group.cpu_ms_per_s += (thread.cpu_s - start->second.cpu_s) * 1000 / wall;
    group.switches_per_s += double(thread.switches - start->second.switches) / wall;
  }
  return window;
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One window of one second per iteration of a benchmark's loop.
template <class State>
std::vector<Window> one_second_windows(State& state) {
  std::vector<Window> windows;
  for (auto _ : state) {
    const auto begin = sample_now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    windows.push_back(between(begin, sample_now()));
  }
  return windows;
}

// The median over the windows of each figure, under the names the benchmarks report:
// "cpu_s_per_s", "switches_per_s", "realtime_threads" (of the last window: real-time threads cost
// more per wake-up, and as root every libwebrtc queue asks for and gets it), and for each thread
// group "ms/s <group>" and "cs/s <group>".
inline std::map<std::string, double> median_figures(const std::vector<Window>& windows) {
  std::vector<double> cpu, switches;
  std::map<std::string, std::vector<double>> group_cpu, group_switches;
  for (const auto& window : windows) {
    cpu.push_back(window.cpu_s_per_s);
    switches.push_back(window.switches_per_s);
    for (const auto& [name, rate] : window.groups) {
      group_cpu[name].push_back(rate.cpu_ms_per_s);
      group_switches[name].push_back(rate.switches_per_s);
    }
  }
  std::map<std::string, double> figures{{"cpu_s_per_s", median(cpu)}, {"switches_per_s", median(switches)}};
  figures["realtime_threads"] = windows.empty() ? 0 : windows.back().realtime_threads;
  for (const auto& [name, values] : group_cpu) {
    figures["ms/s " + name] = median(values);
    figures["cs/s " + name] = median(group_switches[name]);
  }
  return figures;
}

// The one-minute load average of the machine, so that a figure is read beside the load it met.
inline double load_average() {
  std::ifstream loadavg("/proc/loadavg");
  double load = 0;
  loadavg >> load;
  return load;
}

// Measures a flowing call after a second to settle: the median figures of one-second windows, the
// load, and "packets_per_s <n>" for each of its listeners, whose count of packets heard (`heard(n)`)
// must grow by 45 a second or more (a packet each 20 ms), or the figure is of no call.
template <class State, class Heard>
void measure_call(State& state, size_t listeners, Heard heard) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::vector<int64_t> heard_before;
  for (size_t n = 0; n < listeners; ++n) heard_before.push_back(heard(n));
  const auto heard_from = std::chrono::steady_clock::now();
  const auto windows = one_second_windows(state);
  const double heard_for = std::chrono::duration<double>(std::chrono::steady_clock::now() - heard_from).count();
  for (size_t n = 0; n < listeners; ++n) {
    const double per_second = double(heard(n) - heard_before[n]) / heard_for;
    state.counters["packets_per_s " + std::to_string(n)] = per_second;
    if (per_second < 45) state.SkipWithError("a listener hears fewer than 45 packets a second");
  }
  for (const auto& [name, value] : median_figures(windows)) state.counters[name] = value;
  state.counters["load_1m"] = load_average();
}

}  // namespace bench_usage
