#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>

#include "base/log.h"
#include "src/native_share/share.h"

namespace quorin::native_share {

WatchClock steady_watch_clock() {
  return {[] { return std::chrono::steady_clock::now(); },
          [](std::chrono::milliseconds d) -> boost::asio::awaitable<void> {
            boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, d);
            boost::system::error_code ignored;
            co_await timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
          }};
}

std::uint64_t silence_ms(Instant started, std::uint64_t heartbeat_ms, Instant now) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - started).count();
  const auto elapsed = static_cast<std::uint64_t>(std::max<std::int64_t>(since, 0));
  return elapsed > heartbeat_ms ? elapsed - heartbeat_ms : 0;
}

boost::asio::awaitable<void> watch_page(std::shared_ptr<ПоказНатив> state, std::shared_ptr<ShareHandle> share,
                                        std::function<void()> page_ended, WatchClock clock) {
  // The watch holds only what it reads, so a share that is gone is not kept alive by it.
  const Instant started = share->started;
  const auto stop = share->stop;
  const auto heartbeat = share->heartbeat;
  const std::uint64_t generation = share->generation;
  share.reset();
  for (;;) {
    co_await clock.sleep(kWatchPeriod);
    if (stop->load()) co_return;
    if (silence_ms(started, heartbeat->load(), clock.now()) < kSilenceLimitMs) continue;

    co_await state->slot->lock.lock();
    LockHold hold(state->slot->lock);
    auto held = state->slot->share;
    if (!held || held->heartbeat != heartbeat) co_return;
    auto [cancelled, next] = cancel_if_current(state->capture->gate, generation);
    if (!cancelled) co_return;
    (void)release_capture(*state, next);
    state->slot->share.reset();
    hold.release();
    log::to("app_lib::native_share")->warn("[показ·натив] страница молчит дольше {} — показ погашен", "6s");
    co_await stop_share(held);
    if (page_ended) page_ended();
    co_return;
  }
}

}  // namespace quorin::native_share
