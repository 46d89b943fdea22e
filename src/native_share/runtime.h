#pragma once
// The native share's asynchronous runtime: an event loop on two threads for the share's tasks and
// the share leg's room, and blocking jobs on threads of their own awaited without holding a loop
// thread. Started on first use; stopped within a time limit.
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "rtc_binding/peer_connection_factory.h"

namespace quorin::native_share {

class ShareRuntime {
 public:
  ShareRuntime();
  ~ShareRuntime();
  ShareRuntime(const ShareRuntime&) = delete;
  ShareRuntime& operator=(const ShareRuntime&) = delete;

  // The loop's executor; its threads start with the first task.
  boost::asio::any_io_executor executor() { return io_.get_executor(); }
  // Starts the threads on first use; false once stopped.
  bool start();
  const rtc_binding::PeerConnectionFactory& peers();
  // False when a thread was still busy at the limit; it is left to end on its own.
  bool stop(std::chrono::milliseconds limit);

 private:
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
  std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<std::atomic<bool>>> ended_;
  std::optional<rtc_binding::PeerConnectionFactory> peers_;
  bool stopped_ = false;
};

// The outcome of a blocking job, or none when the job threw.
template <class T>
struct BlockingResult {
  std::optional<T> value;
};

// Runs `job` on a thread of its own and resumes the caller with its result when it ends.
template <class T>
boost::asio::awaitable<BlockingResult<T>> run_blocking(std::function<T()> job) {
  struct Shared {
    explicit Shared(boost::asio::any_io_executor e) : done(std::move(e), 1) {}
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> done;
    BlockingResult<T> result;
  };
  auto shared = std::make_shared<Shared>(co_await boost::asio::this_coro::executor);
  try {
    std::thread([shared, job = std::move(job)] {
      try {
        shared->result.value.emplace(job());
      } catch (...) {
        shared->result.value.reset();
      }
      shared->done.try_send(boost::system::error_code{});
    }).detach();
  } catch (const std::system_error&) {
    co_return BlockingResult<T>{};
  }
  boost::system::error_code ignored;
  co_await shared->done.async_receive(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
  co_return std::move(shared->result);
}

// A job on a thread of its own, started at once and awaited later; a job that throws counts as ended.
class BlockingJob : public std::enable_shared_from_this<BlockingJob> {
 public:
  explicit BlockingJob(boost::asio::any_io_executor executor) : done_(std::move(executor), 1) {}
  void start(std::function<void()> job) {
    try {
      std::thread([self = shared_from_this(), job = std::move(job)] {
        try {
          job();
        } catch (...) {
        }
        self->done_.try_send(boost::system::error_code{});
      }).detach();
    } catch (const std::system_error&) {
      done_.try_send(boost::system::error_code{});
    }
  }
  boost::asio::awaitable<void> wait() {
    boost::system::error_code ignored;
    co_await done_.async_receive(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
  }

 private:
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> done_;
};

}  // namespace quorin::native_share
