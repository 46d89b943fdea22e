#pragma once
// The shared asynchronous runtime of the command layer: a small pool of threads that runs detached
// command tasks, and a pool for blocking work. Spawning never waits; a task's escaped failure is
// caught at the thread edge and reported, and the runtime stops within a time limit.
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorin::commands {

using Task = std::move_only_function<void()>;

class Runtime {
 public:
  struct Settings {
    std::size_t workers = 2;
    std::size_t blocking_threads = 4;
    // Hears every failure that escaped a task; the runtime goes on.
    std::function<void(std::string_view)> report;
  };

  explicit Runtime(Settings settings);
  ~Runtime();  // stops with a short time limit when still running
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  std::expected<void, std::string> start();

  // Takes no more tasks and lets the queued and running ones finish. False when a task was still
  // queued or running at the limit: the rest of that pool's queue is dropped and its threads are
  // left to end on their own. A pool with nothing left is a confirmed stop, even at a zero limit.
  // A second stop answers what the first found.
  bool stop(std::chrono::milliseconds limit);

  // Each answers false once the runtime has stopped (or before it started); the task is then
  // dropped unrun.
  bool spawn(Task task);
  bool spawn_blocking(Task task);

 private:
  struct Pool;

  Settings settings_;
  std::shared_ptr<Pool> tasks_;
  std::shared_ptr<Pool> blocking_;
  std::optional<bool> stopped_;
};

}  // namespace quorin::commands
