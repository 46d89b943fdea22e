#include "platform/room/room.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "platform/room/signal_decoder.h"

namespace quorin::room {
namespace asio = boost::asio;

namespace {

constexpr auto close_limit = std::chrono::seconds(3);
constexpr char link_lost[] = "SignalClose";
constexpr char protocol_fault[] = "UnknownReason";

auto ec_token(boost::system::error_code& ec) { return asio::redirect_error(asio::use_awaitable, ec); }

std::int64_t wall_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Room::Room(asio::any_io_executor executor)
    : strand_(asio::make_strand(executor)),
      events_(executor),
      outbox_ready_(strand_),
      ping_timer_(strand_),
      closed_(strand_) {}

Room::~Room() = default;

asio::awaitable<std::expected<std::shared_ptr<Room>, std::string>> Room::connect(std::string url, std::string token,
                                                                                 RoomOptions options) {
  auto room = std::make_shared<Room>(co_await asio::this_coro::executor);
  auto failure = co_await asio::co_spawn(room->strand_, room->join(std::move(url), std::move(token), options),
                                         asio::use_awaitable);
  if (failure) co_return std::unexpected(std::move(*failure));
  co_return room;
}

asio::awaitable<std::optional<std::string>> Room::join(std::string url, std::string token, RoomOptions options) {
  auto address = signal_address(url, {options.auto_subscribe, options.adaptive_stream});
  if (!address) co_return address.error();
  const auto deadline = std::chrono::steady_clock::now() + options.join_timeout;
  auto opened = co_await open_signal_link(std::move(*address), std::move(token), deadline);
  if (!opened) co_return opened.error();
  link_ = std::move(*opened);

  // The join response is read under the same deadline: when it passes, the link is cut.
  auto timed_out = std::make_shared<bool>(false);
  asio::steady_timer guard(strand_, deadline);
  guard.async_wait([self = shared_from_this(), timed_out](boost::system::error_code ec) {
    if (ec) return;
    *timed_out = true;
    self->link_->abort();
  });
  auto first = co_await link_->read();
  guard.cancel();
  if (*timed_out) co_return "the room sent no join response in time";
  if (!first) {
    link_->abort();
    co_return first.error();
  }
  auto message = decode_signal_response(*first);
  if (!message || message->message_case() != livekit::SignalResponse::kJoin) {
    link_->abort();
    if (message && message->message_case() == livekit::SignalResponse::kLeave) {
      co_return "the room refused the join: " + disconnect_reason_name(message->leave().reason());
    }
    co_return message ? "signal message before the join response" : message.error();
  }
  const auto& join = message->join();
  if (join.participant().sid().empty() || join.participant().identity().empty()) {
    link_->abort();
    co_return "join response without a participant";
  }
  {
    std::lock_guard lock(lock_);
    state_.join(join);
    connection_ = ConnectionState::connected;
  }
  ping_interval_ = std::chrono::seconds(std::max(0, join.ping_interval()));
  ping_timeout_ = std::chrono::seconds(std::max(0, join.ping_timeout()));
  last_pong_ = std::chrono::steady_clock::now();
  auto self = shared_from_this();
  asio::co_spawn(strand_, read_loop(self), asio::detached);
  asio::co_spawn(strand_, write_loop(self), asio::detached);
  asio::co_spawn(strand_, ping_loop(self), asio::detached);
  co_return std::nullopt;
}

asio::awaitable<void> Room::read_loop(std::shared_ptr<Room> /*keeps the room alive*/) {
  while (!finished_) {
    auto bytes = co_await link_->read();
    if (finished_) break;
    if (!bytes) {
      finish({link_lost, bytes.error()});
      break;
    }
    auto message = decode_signal_response(*bytes);
    if (!message) {
      finish({protocol_fault, message.error()});
      break;
    }
    handle(*message);
  }
}

void Room::handle(const livekit::SignalResponse& message) {
  switch (message.message_case()) {
    case livekit::SignalResponse::kJoin:
      return finish({protocol_fault, "a second join response"});
    case livekit::SignalResponse::kUpdate: {
      std::unique_lock lock(lock_);
      auto events = state_.apply(message.update());
      lock.unlock();
      return publish(std::move(events));
    }
    case livekit::SignalResponse::kSpeakersChanged: {
      std::unique_lock lock(lock_);
      auto events = state_.apply(message.speakers_changed());
      lock.unlock();
      return publish(std::move(events));
    }
    case livekit::SignalResponse::kLeave:
      return finish({disconnect_reason_name(message.leave().reason()), ""});
    case livekit::SignalResponse::kPongResp:
      rtt_ms_ = std::max<std::int64_t>(0, wall_ms() - message.pong_resp().last_ping_timestamp());
      last_pong_ = std::chrono::steady_clock::now();
      return;
    case livekit::SignalResponse::kPong:
      last_pong_ = std::chrono::steady_clock::now();
      return;
    default:
      return;
  }
}

void Room::publish(std::vector<RoomEvent> events) {
  for (auto& event : events) events_.push(std::move(event));
}

void Room::send(const livekit::SignalRequest& request) {
  if (finished_) return;
  outbox_.push_back(request.SerializeAsString());
  outbox_ready_.cancel();
}

asio::awaitable<void> Room::write_loop(std::shared_ptr<Room> /*keeps the room alive*/) {
  for (;;) {
    if (outbox_.empty()) {
      if (finished_) break;
      outbox_ready_.expires_at(std::chrono::steady_clock::time_point::max());
      boost::system::error_code ignored;
      co_await outbox_ready_.async_wait(ec_token(ignored));
      continue;
    }
    auto next = std::move(outbox_.front());
    outbox_.pop_front();
    if (!next) {
      co_await link_->close();
      break;
    }
    if (!co_await link_->write(std::move(*next))) {
      finish({link_lost, "signal link lost while writing"});
      break;
    }
  }
  writer_done_ = true;
  closed_.cancel();
}

asio::awaitable<void> Room::ping_loop(std::shared_ptr<Room> /*keeps the room alive*/) {
  if (ping_interval_.count() == 0) co_return;
  while (!finished_) {
    ping_timer_.expires_after(ping_interval_);
    boost::system::error_code ec;
    co_await ping_timer_.async_wait(ec_token(ec));
    if (finished_) break;
    const auto now = std::chrono::steady_clock::now();
    if (ping_timeout_.count() > 0 && now - last_pong_ > ping_timeout_) {
      finish({link_lost, "the room stopped answering pings"});
      break;
    }
    livekit::SignalRequest ping;
    ping.mutable_ping_req()->set_timestamp(wall_ms());
    ping.mutable_ping_req()->set_rtt(rtt_ms_);
    send(ping);
  }
}

void Room::finish(Disconnected last) {
  if (finished_) return;
  finished_ = true;
  {
    std::lock_guard lock(lock_);
    connection_ = ConnectionState::disconnected;
  }
  events_.push(std::move(last));
  events_.end();
  link_->abort();
  ping_timer_.cancel();
  outbox_ready_.cancel();
}

asio::awaitable<void> Room::close() { co_await asio::co_spawn(strand_, close_on_strand(), asio::use_awaitable); }

asio::awaitable<void> Room::close_on_strand() {
  if (!writer_done_) {
    if (!finished_) {
      livekit::SignalRequest leave;
      leave.mutable_leave()->set_reason(livekit::CLIENT_INITIATED);
      leave.mutable_leave()->set_action(livekit::LeaveRequest::DISCONNECT);
      send(leave);
    }
    finished_ = true;
    outbox_.push_back(std::nullopt);
    outbox_ready_.cancel();
    closed_.expires_after(close_limit);
    boost::system::error_code ignored;
    co_await closed_.async_wait(ec_token(ignored));
    if (!writer_done_) link_->abort();
  }
  finished_ = true;
  ping_timer_.cancel();
  {
    std::lock_guard lock(lock_);
    connection_ = ConnectionState::disconnected;
  }
  events_.end();
}

std::string Room::name() const {
  std::lock_guard lock(lock_);
  return state_.room_name();
}

ConnectionState Room::connection_state() const {
  std::lock_guard lock(lock_);
  return connection_;
}

Participant Room::local_participant() const {
  std::lock_guard lock(lock_);
  return state_.local();
}

std::vector<Participant> Room::remote_participants() const {
  std::lock_guard lock(lock_);
  return state_.remotes();
}

}  // namespace quorin::room
