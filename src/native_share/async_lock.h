#pragma once
// A lock that a coroutine waits for without holding a thread: one permit in a channel. Taking it
// sends the permit in, giving it back receives it out, trying it never waits.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorin::native_share {

class AsyncLock {
 public:
  explicit AsyncLock(boost::asio::any_io_executor executor) : permit_(std::move(executor), 1) {}

  boost::asio::awaitable<void> lock() {
    co_await permit_.async_send(boost::system::error_code{}, boost::asio::use_awaitable);
  }
  bool try_lock() { return permit_.try_send(boost::system::error_code{}); }
  void unlock() {
    permit_.try_receive([](boost::system::error_code) {});
  }

 private:
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> permit_;
};

// Gives the permit back at the end of its scope unless released earlier.
class LockHold {
 public:
  explicit LockHold(AsyncLock& lock) : lock_(&lock) {}
  LockHold(const LockHold&) = delete;
  LockHold& operator=(const LockHold&) = delete;
  ~LockHold() { release(); }
  void release() {
    if (lock_) lock_->unlock();
    lock_ = nullptr;
  }

 private:
  AsyncLock* lock_;
};

}  // namespace quorin::native_share
