#pragma once
// Runs an operation on `where` and waits for it until a deadline of the session clock. The loser is
// abandoned, never awaited: a room call that ignores cancellation cannot hold the caller past its
// deadline. The wait polls (every 2 ms) instead of sharing a channel across runtimes, so neither
// side touches the other's runtime once one of them has gone.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "src/native_voice/session_clock.h"

namespace quorin::native_voice {

template <class T>
boost::asio::awaitable<std::optional<T>> within(boost::asio::any_io_executor where, boost::asio::awaitable<T> op,
                                                Instant deadline) {
  struct State {
    std::mutex lock;
    std::optional<T> value;
    bool done = false;
  };
  auto state = std::make_shared<State>();
  boost::asio::co_spawn(where, std::move(op), [state](std::exception_ptr failure, T value) {
    std::lock_guard guard(state->lock);
    if (!failure) state->value = std::move(value);
    state->done = true;
  });
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor);
  for (;;) {
    {
      std::lock_guard guard(state->lock);
      if (state->done) co_return std::move(state->value);
    }
    if (SessionClock::now() >= deadline) co_return std::nullopt;
    timer.expires_after(std::chrono::milliseconds(session_clock::is_virtual() ? 1 : 2));
    co_await timer.async_wait(boost::asio::use_awaitable);
  }
}

}  // namespace quorin::native_voice
