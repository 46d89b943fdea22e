// What this process costs over a window of wall time: CPU seconds and context switches for the
// whole process and for each group of its threads (threads of one name, a trailing number
// dropped). Read from getrusage and /proc/self/task, so the figures include every thread.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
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

// The one-minute load average of the machine, so that a figure is read beside the load it met.
inline double load_average() {
  std::ifstream loadavg("/proc/loadavg");
  double load = 0;
  loadavg >> load;
  return load;
}

}  // namespace bench_usage
