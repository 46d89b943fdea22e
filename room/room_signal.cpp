// The room's signal traffic: reading and handling what the room sends, writing our requests in
// order, the pings, and the offers and answers of the two peer connections.
#include <algorithm>

#include "room/room.h"
#include "room/room_terms.h"
#include "room/signal_decoder.h"

namespace quorin::room {
namespace asio = boost::asio;
using namespace room_terms;

namespace {

std::int64_t wall_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

asio::awaitable<void> Room::read_loop(std::shared_ptr<Room> /*keeps the room alive*/,
                                      std::shared_ptr<SignalLink> link) {
  while (!finished_) {
    auto bytes = co_await link->read();
    if (finished_ || link != link_) break;
    if (!bytes) {
      if (bytes.error().lost) {
        link_lost(link, bytes.error().text);
      } else {
        finish({protocol_fault, bytes.error().text});
      }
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
      const bool crowded = state_.remote_count() > max_remote_participants;
      lock.unlock();
      if (crowded) return finish({protocol_fault, "the room names too many participants"});
      return publish(std::move(events));
    }
    case livekit::SignalResponse::kSpeakersChanged: {
      std::unique_lock lock(lock_);
      auto events = state_.apply(message.speakers_changed());
      lock.unlock();
      return publish(std::move(events));
    }
    case livekit::SignalResponse::kOffer:
      return answer_subscriber(message.offer());
    case livekit::SignalResponse::kAnswer:
      return accept_publisher_answer(message.answer());
    case livekit::SignalResponse::kTrickle:
      return add_candidate(message.trickle());
    case livekit::SignalResponse::kTrackPublished: {
      auto it = pending_publishes_.find(message.track_published().cid());
      if (it == pending_publishes_.end()) return;
      it->second->info = message.track_published().track();
      it->second->ready.cancel();
      return;
    }
    case livekit::SignalResponse::kMute:
      return room_muted(message.mute());
    case livekit::SignalResponse::kTrackUnpublished:
      return room_unpublished(message.track_unpublished().track_sid());
    case livekit::SignalResponse::kLeave:
      if (message.leave().action() == livekit::LeaveRequest::RECONNECT) {
        return link_lost(link_, "the room asked to reconnect: " + disconnect_reason_name(message.leave().reason()));
      }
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

void Room::send(const livekit::SignalRequest& request) {
  // What was meant for a lost link is dropped: the next join starts afresh.
  if (finished_ || !linked_) return;
  outbox_.push_back(request.SerializeAsString());
  outbox_ready_.cancel();
}

asio::awaitable<void> Room::write_loop(std::shared_ptr<Room> /*keeps the room alive*/,
                                       std::shared_ptr<SignalLink> link) {
  for (;;) {
    // A lost link's writer leaves the outbox to the next link's.
    if (link != link_ || (!linked_ && !finished_)) co_return;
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
      co_await link->close();
      break;
    }
    if (!co_await link->write(std::move(*next))) link_lost(link, "signal link lost while writing");
  }
  writer_done_ = true;
  closed_.cancel();
}

asio::awaitable<void> Room::ping_loop(std::shared_ptr<Room> /*keeps the room alive*/,
                                      std::shared_ptr<SignalLink> link) {
  if (ping_interval_.count() == 0) co_return;
  while (!finished_ && link == link_ && linked_) {
    ping_timer_.expires_after(ping_interval_);
    boost::system::error_code ec;
    co_await ping_timer_.async_wait(ec_token(ec));
    if (finished_ || link != link_ || !linked_) break;
    const auto now = std::chrono::steady_clock::now();
    if (ping_timeout_.count() > 0 && now - last_pong_ > ping_timeout_) {
      link_lost(link, "the room stopped answering pings");
      break;
    }
    livekit::SignalRequest ping;
    ping.mutable_ping_req()->set_timestamp(wall_ms());
    ping.mutable_ping_req()->set_rtt(rtt_ms_);
    send(ping);
  }
}

void Room::answer_subscriber(const livekit::SessionDescription& offer) {
  if (offer.type() != "offer") return finish({protocol_fault, "an offer of type " + offer.type().substr(0, 16)});
  auto answer = subscriber_->answer(offer.sdp());
  if (!answer) return finish({protocol_fault, "subscriber " + answer.error()});
  livekit::SignalRequest request;
  request.mutable_answer()->set_type("answer");
  request.mutable_answer()->set_sdp(*answer);
  request.mutable_answer()->set_id(offer.id());
  send(request);
}

void Room::negotiate_publisher() {
  if (offer_in_flight_) {
    offer_wanted_ = true;
    return;
  }
  offer_wanted_ = false;
  auto offer = publisher_->offer(dtx_);
  if (!offer) return finish({protocol_fault, "publisher " + offer.error()});
  offer_in_flight_ = true;
  livekit::SignalRequest request;
  request.mutable_offer()->set_type("offer");
  request.mutable_offer()->set_sdp(*offer);
  request.mutable_offer()->set_id(++offer_id_);
  send(request);
}

void Room::accept_publisher_answer(const livekit::SessionDescription& answer) {
  if (!offer_in_flight_ || answer.type() != "answer") return finish({protocol_fault, "an answer without an offer"});
  // An answer to an older offer than the one in flight is stale.
  if (answer.id() != 0 && answer.id() != offer_id_) return;
  if (auto accepted = publisher_->accept_answer(answer.sdp()); !accepted) {
    return finish({protocol_fault, "publisher " + accepted.error()});
  }
  offer_in_flight_ = false;
  if (offer_wanted_) negotiate_publisher();
}

void Room::add_candidate(const livekit::TrickleRequest& trickle) {
  auto& peer = trickle.target() == livekit::SUBSCRIBER ? subscriber_ : publisher_;
  if (auto added = peer->add_candidate(trickle.candidateinit()); !added) finish({protocol_fault, added.error()});
}

bool Room::set_subscribed(const std::string& sid, bool subscribed) {
  {
    std::lock_guard lock(lock_);
    if (!state_.remote_owner(sid)) return false;
    if (!subscribed) state_.unsubscribed(sid);
  }
  post([sid, subscribed](Room& r) {
    livekit::SignalRequest request;
    request.mutable_subscription()->add_track_sids(sid);
    request.mutable_subscription()->set_subscribe(subscribed);
    r.send(request);
  });
  return true;
}

bool Room::set_enabled(const std::string& sid, bool enabled) {
  {
    std::lock_guard lock(lock_);
    if (!state_.remote_owner(sid)) return false;
    state_.set_enabled(sid, enabled);
  }
  post([sid, enabled](Room& r) {
    livekit::SignalRequest request;
    request.mutable_track_setting()->add_track_sids(sid);
    request.mutable_track_setting()->set_disabled(!enabled);
    r.send(request);
  });
  return true;
}

}  // namespace quorin::room
