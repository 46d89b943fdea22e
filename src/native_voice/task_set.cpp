#include "src/native_voice/task_set.h"

#include <atomic>
#include <exception>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/system_error.hpp>

namespace quorin::native_voice {

struct TaskSet::Task {
  explicit Task(boost::asio::any_io_executor workers) : strand(boost::asio::make_strand(workers)) {}
  boost::asio::strand<boost::asio::any_io_executor> strand;
  boost::asio::cancellation_signal cancel;
  std::atomic<bool> done{false};
  std::atomic<bool> panicked{false};
};

void TaskSet::AbortHandle::abort() const {
  boost::asio::post(task_->strand, [task = task_] {
    if (!task->done.load()) task->cancel.emit(boost::asio::cancellation_type::terminal);
  });
}

TaskSet::TaskSet(boost::asio::any_io_executor workers, std::function<void()> ended)
    : workers_(std::move(workers)), ended_(std::move(ended)) {}

TaskSet::~TaskSet() { abort_all(); }

void TaskSet::collect() {
  std::erase_if(tasks_, [&](const std::shared_ptr<Task>& task) {
    if (!task->done.load()) return false;
    if (task->panicked.load()) panicked = true;
    return true;
  });
}

std::optional<TaskSet::AbortHandle> TaskSet::spawn(boost::asio::awaitable<void> work) {
  collect();
  if (tasks_.size() >= task_limit) {
    capacity_exhausted = true;
    return std::nullopt;
  }
  auto task = std::make_shared<Task>(workers_);
  tasks_.push_back(task);
  boost::asio::co_spawn(
      task->strand, std::move(work),
      boost::asio::bind_cancellation_slot(task->cancel.slot(), [task, ended = ended_](std::exception_ptr failure) {
        if (failure) {
          try {
            std::rethrow_exception(failure);
          } catch (const boost::system::system_error& e) {
            if (e.code() != boost::asio::error::operation_aborted) task->panicked = true;
          } catch (...) {
            task->panicked = true;
          }
        }
        task->done = true;
        if (ended) ended();
      }));
  return AbortHandle(task);
}

boost::asio::awaitable<bool> TaskSet::drain(Instant deadline) {
  for (;;) {
    collect();
    if (tasks_.empty()) co_return true;
    if (SessionClock::now() >= deadline) co_return false;
    co_await session_clock::sleep_until(std::min(deadline, SessionClock::now() + std::chrono::milliseconds(5)));
  }
}

void TaskSet::abort_all() {
  for (const auto& task : tasks_) AbortHandle(task).abort();
}

}  // namespace quorin::native_voice
