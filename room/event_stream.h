#pragma once
// A stream of events with one reader: any thread may push, the reader awaits the next event until
// the stream has ended and is drained. At most `limit` events wait; the last one always fits.
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorin::room {

template <class Event>
class EventStream {
 public:
  static constexpr std::size_t limit = 16384;

  explicit EventStream(boost::asio::any_io_executor executor) : wake_(executor, 1) {}

  // False once the stream has ended or while `limit` events wait: the event is dropped.
  bool push(Event event) {
    {
      std::lock_guard lock(lock_);
      if (ended_ || queue_.size() >= limit) return false;
      queue_.push_back(std::move(event));
    }
    wake_.try_send(boost::system::error_code{});
    return true;
  }

  void end() {
    {
      std::lock_guard lock(lock_);
      ended_ = true;
    }
    wake_.try_send(boost::system::error_code{});
  }

  // Ends the stream after `last`, which is taken however many events wait.
  void end_with(Event last) {
    {
      std::lock_guard lock(lock_);
      if (!ended_) queue_.push_back(std::move(last));
      ended_ = true;
    }
    wake_.try_send(boost::system::error_code{});
  }

  // The next event; none once the stream has ended and every event was taken.
  boost::asio::awaitable<std::optional<Event>> next() {
    for (;;) {
      {
        std::lock_guard lock(lock_);
        if (!queue_.empty()) {
          Event event = std::move(queue_.front());
          queue_.pop_front();
          co_return event;
        }
        if (ended_) co_return std::nullopt;
      }
      boost::system::error_code ignored;
      co_await wake_.async_receive(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
    }
  }

  // The next event if one is waiting, without waiting.
  std::optional<Event> try_next() {
    std::lock_guard lock(lock_);
    if (queue_.empty()) return std::nullopt;
    Event event = std::move(queue_.front());
    queue_.pop_front();
    return event;
  }

  bool ended() {
    std::lock_guard lock(lock_);
    return ended_ && queue_.empty();
  }

 private:
  std::mutex lock_;
  std::deque<Event> queue_;
  bool ended_ = false;
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> wake_;
};

}  // namespace quorin::room
