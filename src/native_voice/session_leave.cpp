// Leaving: the room closed within 3 s, the tasks drained to the same deadline, and the report of
// whether the clean-up was confirmed.
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "base/log.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/deadline_race.h"
#include "src/native_voice/session_task.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

using namespace boost::asio::experimental::awaitable_operators;

boost::asio::awaitable<bool> SessionTask::close_room_with_timeout() {
  capture_output_owner::silence_if_owner(args_.capture_token);
  if (auto feed = std::exchange(feed_, std::nullopt)) feed->abort();
  const auto deadline = SessionClock::now() + std::chrono::seconds(3);
  bool confirmed = false;
  auto closed = co_await within(args_.workers, room_->close(), deadline);
  if (!closed) {
    logger()->warn("[натив-голос] room.close timed out — cleanup unconfirmed");
  } else if (!*closed) {
    logger()->warn("[натив-голос] room.close failed — cleanup unconfirmed");
  } else {
    confirmed = true;
  }
  const bool drained = co_await tasks_.drain(deadline);
  co_return confirmed&& drained && !tasks_.panicked;
}

boost::asio::awaitable<bool> SessionTask::leave() {
  echo_->reset();
  const bool closed = co_await close_room_with_timeout();
  remote_.subscriptions.clear();
  if (remote_.mix_claimed) release_playout_gain(remote_.mix.gain_token);
  room_.reset();
  publishing_.mic_track.reset();
  publishing_.republish.reset();
  chain_->uninstall_capture_post_processor();
  chain_.reset();
  const bool unregistered = !devices_.endpoint_watch || devices_.endpoint_watch->stop();
  facade_.reset();
  const bool confirmed = closed && unregistered;
  if (confirmed) {
    logger()->info("[натив-голос] сеанс убран");
  } else {
    logger()->warn("[натив-голос] session cleanup unconfirmed");
  }
  context_.emit(records::voice_event::Ended{});
  if (confirmed && stop_reply_) stop_reply_->send(std::monostate{});
  stop_reply_.reset();
  co_return confirmed;
}

boost::asio::awaitable<bool> SessionTask::run() {
  if (auto failed = co_await join()) {
    args_.handle->mark_closed();
    co_return *failed;
  }
  co_await loop();
  co_return co_await leave();
}

boost::asio::awaitable<bool> run_native_voice_session(SessionArgs args) {
  auto task = std::make_unique<SessionTask>(args, co_await boost::asio::this_coro::executor);
  co_return co_await task->run();
}

}  // namespace quorin::native_voice
