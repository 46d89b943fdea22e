#include "src/lib/commands/runtime.h"

#include <pthread.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

namespace quorin::commands {

namespace {

using Clock = std::chrono::steady_clock;
using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

constexpr std::chrono::milliseconds destructor_stop_limit{2000};

}  // namespace

// One io_context and its threads. The threads hold the pool, so a thread left running past the
// time limit keeps what it uses alive.
struct Runtime::Pool {
  explicit Pool(std::string prefix, std::function<void(std::string_view)> on_failure)
      : name_prefix(std::move(prefix)), report(std::move(on_failure)) {}

  const std::string name_prefix;
  const std::function<void(std::string_view)> report;
  boost::asio::io_context io;

  std::mutex mutex;
  std::condition_variable all_done;
  std::optional<WorkGuard> work;  // present while the pool takes tasks
  std::size_t pending = 0;        // tasks taken and not yet finished
  std::vector<std::thread> threads;

  void run_thread(std::size_t index) {
    const std::string name = name_prefix + std::to_string(index);
    pthread_setname_np(pthread_self(), name.c_str());
    io.run();
  }

  void guarded(Task& task) {
    try {
      task();
    } catch (const std::exception& error) {
      if (report) report(error.what());
    } catch (...) {
      if (report) report("unknown failure");
    }
  }

  bool post(Task task) {
    std::lock_guard lock(mutex);
    if (!work) return false;
    ++pending;
    boost::asio::post(io, [this, task = std::move(task)]() mutable {
      guarded(task);
      task = nullptr;  // what the task holds goes before the pool counts it done
      std::lock_guard done(mutex);
      if (--pending == 0) all_done.notify_all();
    });
    return true;
  }

  // Closes the pool; true when every task taken was done by the deadline. The threads of a pool
  // with nothing left to do are ending already and are joined, whatever the deadline.
  bool stop(Clock::time_point deadline) {
    std::unique_lock lock(mutex);
    work.reset();
    bool ended = all_done.wait_until(lock, deadline, [this] { return pending == 0; });
    if (!ended) io.stop();
    auto owned = std::move(threads);
    threads.clear();
    lock.unlock();
    for (auto& thread : owned) {
      if (ended)
        thread.join();
      else
        thread.detach();
    }
    return ended;
  }
};

Runtime::Runtime(Settings settings) : settings_(std::move(settings)) {}

Runtime::~Runtime() { stop(destructor_stop_limit); }

std::expected<void, std::string> Runtime::start() {
  if (tasks_ || stopped_) return std::unexpected("the command runtime is already started");
  auto make = [this](std::string prefix, std::size_t count) -> std::expected<std::shared_ptr<Pool>, std::string> {
    auto pool = std::make_shared<Pool>(std::move(prefix), settings_.report);
    std::string failure;
    {
      std::lock_guard lock(pool->mutex);
      pool->work.emplace(pool->io.get_executor());
      try {
        for (std::size_t i = 0; i < count; ++i) {
          pool->threads.emplace_back([pool, i] { pool->run_thread(i); });
        }
      } catch (const std::system_error& error) {
        failure = std::string("command runtime thread: ") + error.what();
      }
    }
    if (!failure.empty()) {
      pool->stop(Clock::now() + destructor_stop_limit);
      return std::unexpected(failure);
    }
    return pool;
  };
  auto tasks = make("quorin-rt-", settings_.workers == 0 ? 1 : settings_.workers);
  if (!tasks) return std::unexpected(tasks.error());
  auto blocking = make("quorin-block-", settings_.blocking_threads == 0 ? 1 : settings_.blocking_threads);
  if (!blocking) {
    (*tasks)->stop(Clock::now() + destructor_stop_limit);
    return std::unexpected(blocking.error());
  }
  tasks_ = std::move(*tasks);
  blocking_ = std::move(*blocking);
  return {};
}

bool Runtime::stop(std::chrono::milliseconds limit) {
  if (stopped_) return *stopped_;
  if (!tasks_) return true;
  // Both pools work on through the whole limit; tasks hand blocking work on, so the blocking pool
  // closes after them.
  const auto deadline = Clock::now() + limit;
  bool tasks_ended = tasks_->stop(deadline);
  bool blocking_ended = blocking_->stop(deadline);
  stopped_ = tasks_ended && blocking_ended;
  return *stopped_;
}

bool Runtime::spawn(Task task) { return tasks_ && tasks_->post(std::move(task)); }

bool Runtime::spawn_blocking(Task task) { return blocking_ && blocking_->post(std::move(task)); }

}  // namespace quorin::commands
