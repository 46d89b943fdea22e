#pragma once
// The session's spawned tasks: at most 32 live at once, run on the runtime's workers; a task that
// ends by an exception other than its cancellation counts as a panic. Used from the session task only.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "src/native_voice/session_clock.h"

namespace quorin::native_voice {

inline constexpr std::size_t task_limit = 32;

class TaskSet {
 public:
  struct Task;
  // Cancels its task; dropping it leaves the task running.
  class AbortHandle {
   public:
    explicit AbortHandle(std::shared_ptr<Task> task) : task_(std::move(task)) {}
    void abort() const;

   private:
    std::shared_ptr<Task> task_;
  };

  // `ended` is called (on a worker) whenever a task ends.
  TaskSet(boost::asio::any_io_executor workers, std::function<void()> ended);
  ~TaskSet();

  // Collects the finished tasks, refuses at 32 live ones (setting the capacity flag), else starts.
  std::optional<AbortHandle> spawn(boost::asio::awaitable<void> task);
  // Collects the finished tasks; a panic sets the flag.
  void collect();
  // Awaits every task until `deadline`; true when none is left.
  boost::asio::awaitable<bool> drain(Instant deadline);
  void abort_all();

  bool empty() const { return tasks_.empty(); }
  std::size_t live() const { return tasks_.size(); }
  bool panicked = false;
  bool capacity_exhausted = false;

 private:
  boost::asio::any_io_executor workers_;
  std::function<void()> ended_;
  std::vector<std::shared_ptr<Task>> tasks_;
};

}  // namespace quorin::native_voice
