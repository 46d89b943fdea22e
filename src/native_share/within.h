#pragma once
// Awaits work under a time limit without cancelling it: work that outlives its limit finishes on
// its own and hands its late result to `late` (a room that joined after all is closed there).
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorin::native_share {

template <class T>
boost::asio::awaitable<std::optional<T>> within(std::chrono::milliseconds limit, boost::asio::awaitable<T> work,
                                                std::function<void(T)> late = {}) {
  using namespace boost::asio::experimental::awaitable_operators;
  struct Shared {
    explicit Shared(boost::asio::any_io_executor e) : done(std::move(e), 1) {}
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> done;
    std::mutex mutex;
    std::optional<T> result;
    bool abandoned = false;
  };
  const auto executor = co_await boost::asio::this_coro::executor;
  auto shared = std::make_shared<Shared>(executor);
  boost::asio::co_spawn(
      executor,
      [](std::shared_ptr<Shared> cell, boost::asio::awaitable<T> job,
         std::function<void(T)> on_late) -> boost::asio::awaitable<void> {
        T value = co_await std::move(job);
        std::unique_lock lock(cell->mutex);
        if (cell->abandoned) {
          lock.unlock();
          if (on_late) on_late(std::move(value));
          co_return;
        }
        cell->result.emplace(std::move(value));
        cell->done.try_send(boost::system::error_code{});
      }(shared, std::move(work), std::move(late)),
      boost::asio::detached);
  boost::asio::steady_timer timer(executor, limit);
  boost::system::error_code ignored;
  co_await (shared->done.async_receive(boost::asio::redirect_error(boost::asio::use_awaitable, ignored)) ||
            timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored)));
  std::lock_guard lock(shared->mutex);
  if (shared->result) co_return std::move(shared->result);
  shared->abandoned = true;
  co_return std::nullopt;
}

// A room's close as a value, for `within`.
template <class Room>
boost::asio::awaitable<bool> closed(std::shared_ptr<Room> room) {
  co_await room->close();
  co_return true;
}

}  // namespace quorin::native_share
