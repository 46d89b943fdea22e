#pragma once
// The native idle watch: the page announces its idle threshold ("idle-set-threshold"), the shell
// answers "idle-system" true (a native watch exists) and reports "system-idle" true or false to
// every page when the system-wide idle time crosses the threshold.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/shell/app.h"

namespace quorin::idle_watch {

inline constexpr std::uint64_t default_threshold = 300;
inline constexpr std::chrono::seconds poll_period{10};

struct Threshold {
  std::atomic<std::uint64_t> seconds{default_threshold};
};

// The listener: ignored while the login window is in front; else "idle-system" true to "main",
// then the payload (one JSON unsigned integer) becomes the threshold when within 30..3600.
void on_set_threshold(shell::App& app, Threshold& threshold, const shell::PageEvent& event);

using IdleSource = std::function<std::uint64_t()>;

// The watch thread: polls every period (the first after one period), idle when the idle time is at
// least the threshold read at that poll; reports at the first poll and on every change.
class Watch {
 public:
  Watch(shell::App& app, std::shared_ptr<Threshold> threshold, IdleSource source,
        std::chrono::milliseconds period = poll_period);
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch();

  // The program's watch runs for the process's life; tests end theirs.
  void stop();

 private:
  void run();

  shell::App& app_;
  std::shared_ptr<Threshold> threshold_;
  IdleSource source_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

// The set-up the setup hook runs once: the threshold cell (300), the listener, the watch thread
// on the system's idle time. A thread that cannot start stops the program ("failed to spawn thread").
void set_up(shell::App& app);

}  // namespace quorin::idle_watch
