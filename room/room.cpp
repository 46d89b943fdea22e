// The room's lifecycle: the join, joining again after a lost link, the two peer connections and
// what arrives on them, the statistics, and the end of the session.
#include "room/room.h"

#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "room/room_terms.h"
#include "room/signal_decoder.h"
#include "rtc_binding/rtp_transceiver.h"
#include "rtc_binding/stats_request.h"

namespace quorin::room {
namespace asio = boost::asio;

using namespace room_terms;

namespace {

// Below the 3 s a session gives the whole close, so that a leave stuck behind a full send buffer
// still ends in a confirmed close.
constexpr auto close_limit = std::chrono::seconds(2);
constexpr auto stats_limit = std::chrono::seconds(2);
constexpr char reliable_label[] = "_reliable";
constexpr char lossy_label[] = "_lossy";
constexpr char signal_close[] = "SignalClose";

}  // namespace

Room::Room(asio::any_io_executor executor, rtc_binding::PeerConnectionFactory factory)
    : strand_(asio::make_strand(executor)),
      events_(executor),
      outbox_ready_(strand_),
      ping_timer_(strand_),
      closed_(strand_),
      retry_timer_(strand_),
      factory_(std::move(factory)) {}

Room::~Room() = default;

asio::awaitable<std::expected<std::shared_ptr<Room>, std::string>> Room::connect(
    std::string url, std::string token, RoomOptions options, rtc_binding::PeerConnectionFactory factory) {
  auto room = std::make_shared<Room>(co_await asio::this_coro::executor, std::move(factory));
  auto failure = co_await asio::co_spawn(room->strand_, room->join(std::move(url), std::move(token), options),
                                         asio::use_awaitable);
  if (failure) co_return std::unexpected(std::move(*failure));
  co_return room;
}

namespace {

// The WebRTC call's result as the room's error text.
template <class T>
std::optional<std::string> failure_of(const std::expected<T, rtc_binding::RtcError>& result, const char* what) {
  if (result) return std::nullopt;
  return std::string(what) + ": " + rtc_binding::display(result.error());
}

}  // namespace

bool Room::set_jitter_buffer_minimum_delay(const rtc_binding::RtcAudioTrack& track, double seconds) {
  std::optional<rtc_binding::RtpReceiver> receiver;
  {
    std::lock_guard lock(lock_);
    receiver = state_.receiver_of(track);
  }
  if (!receiver) return false;
  rtc_binding::rtp_receiver::set_jitter_buffer_minimum_delay(*receiver, seconds);
  return true;
}

void Room::data_arrived(const std::string& label, std::string bytes) {
  livekit::DataPacket packet;
  // A packet we cannot read is dropped, as a lossy channel would.
  if (!packet.ParseFromString(bytes) || packet.value_case() != livekit::DataPacket::kUser) return;
  auto* user = packet.mutable_user();
  DataReceived received{
      packet.participant_identity().empty() ? user->participant_identity() : packet.participant_identity(),
      std::move(*user->mutable_payload()), user->topic(), label != lossy_label};
  tell(std::move(received));
}

asio::awaitable<std::optional<std::pair<rtc_binding::PeerConnection, rtc_binding::PeerConnection>>>
Room::peers_on_strand() {
  if (finished_) co_return std::nullopt;
  co_return std::pair{publisher_->connection(), subscriber_->connection()};
}

asio::awaitable<std::expected<StatsReport, std::string>> Room::stats() {
  auto peers = co_await asio::co_spawn(strand_, peers_on_strand(), asio::use_awaitable);
  if (!peers) co_return std::unexpected("the room is closed");
  auto publisher = rtc_binding::peer_connection::get_stats(peers->first);
  auto subscriber = rtc_binding::peer_connection::get_stats(peers->second);
  const auto until = std::chrono::steady_clock::now() + stats_limit;
  asio::steady_timer wait(co_await asio::this_coro::executor);
  while (!publisher.ready_within(std::chrono::seconds(0)) || !subscriber.ready_within(std::chrono::seconds(0))) {
    if (std::chrono::steady_clock::now() > until) co_return std::unexpected("the statistics did not come in time");
    wait.expires_after(std::chrono::milliseconds(5));
    boost::system::error_code ignored;
    co_await wait.async_wait(ec_token(ignored));
  }
  StatsReport report;
  for (auto [pending, list] : {std::pair{&publisher, &report.publisher}, std::pair{&subscriber, &report.subscriber}}) {
    auto entries = pending->get();
    if (!entries) co_return std::unexpected("statistics failed: " + rtc_binding::display(entries.error()));
    *list = std::move(*entries);
  }
  co_return report;
}

asio::awaitable<std::optional<std::string>> Room::join(std::string url, std::string token, RoomOptions options) {
  auto address = signal_address(url, {options.auto_subscribe, options.adaptive_stream});
  if (!address) co_return address.error();
  address_ = std::move(*address);
  token_ = std::move(token);
  options_ = options;
  if (auto failed = co_await join_once(std::chrono::steady_clock::now() + options.join_timeout, false)) {
    co_return failed;
  }
  start_loops();
  co_return std::nullopt;
}

asio::awaitable<std::optional<std::string>> Room::join_once(std::chrono::steady_clock::time_point deadline,
                                                            bool again) {
  if (finished_) co_return "the room is closed";
  // A close meanwhile stops this opening: a closed room never joins again.
  opening_ = std::make_shared<OpeningStop>();
  auto opened = co_await open_signal_link(address_, token_, deadline, options_.lookup, opening_);
  if (!opened) co_return opened.error();
  std::shared_ptr<SignalLink> link = std::move(*opened);
  link_ = link;

  // The join response is read under the same deadline: when it passes, the link is cut.
  auto timed_out = std::make_shared<bool>(false);
  asio::steady_timer guard(strand_, deadline);
  guard.async_wait([link, timed_out](boost::system::error_code ec) {
    if (ec) return;
    *timed_out = true;
    link->abort();
  });
  auto first = co_await link->read();
  guard.cancel();
  if (*timed_out) co_return "the room sent no join response in time";
  if (finished_) {
    link->abort();
    co_return "the room is closed";
  }
  if (!first) {
    link->abort();
    co_return first.error().text;
  }
  auto message = decode_signal_response(*first);
  if (!message || message->message_case() != livekit::SignalResponse::kJoin) {
    link->abort();
    if (message && message->message_case() == livekit::SignalResponse::kLeave) {
      co_return "the room refused the join: " + disconnect_reason_name(message->leave().reason());
    }
    co_return message ? "signal message before the join response" : message.error();
  }
  const auto& join = message->join();
  if (join.participant().sid().empty() || join.participant().identity().empty()) {
    link->abort();
    co_return "join response without a participant";
  }
  if (static_cast<std::size_t>(join.other_participants_size()) > max_remote_participants) {
    link->abort();
    co_return "the room names too many participants";
  }
  if (auto failed = start_peers(join)) {
    link->abort();
    co_return failed;
  }
  std::vector<RoomEvent> changes;
  {
    std::lock_guard lock(lock_);
    if (again) {
      changes = state_.rejoin(join);
    } else {
      state_.join(join);
      connection_ = ConnectionState::connected;
    }
  }
  publish(std::move(changes));
  ping_interval_ = std::chrono::seconds(std::max(0, join.ping_interval()));
  ping_timeout_ = std::chrono::seconds(std::max(0, join.ping_timeout()));
  last_pong_ = std::chrono::steady_clock::now();
  co_return std::nullopt;
}

void Room::start_loops() {
  linked_ = true;
  auto self = shared_from_this();
  asio::co_spawn(strand_, read_loop(self, link_), asio::detached);
  asio::co_spawn(strand_, write_loop(self, link_), asio::detached);
  asio::co_spawn(strand_, ping_loop(self, link_), asio::detached);
}

void Room::link_lost(const std::shared_ptr<SignalLink>& link, std::string cause) {
  if (finished_ || !linked_ || link != link_) return;
  linked_ = false;
  {
    std::lock_guard lock(lock_);
    connection_ = ConnectionState::reconnecting;
  }
  tell(Reconnecting{});
  link_->abort();
  outbox_.clear();
  outbox_ready_.cancel();
  ping_timer_.cancel();
  for (auto& [cid, pending] : pending_publishes_) {
    pending->lost = true;
    pending->ready.cancel();
  }
  asio::co_spawn(strand_, reconnect(shared_from_this(), std::move(cause), ++reconnects_), asio::detached);
}

asio::awaitable<void> Room::reconnect(std::shared_ptr<Room> /*keeps the room alive*/, std::string cause,
                                      std::uint64_t attempt) {
  const auto deadline = std::chrono::steady_clock::now() + options_.reconnect_timeout;
  auto pause = std::chrono::milliseconds(250);
  std::vector<Publication> ours;
  {
    std::lock_guard lock(lock_);
    ours = state_.local().publications;
  }
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    auto failed = co_await join_once(std::min(deadline, now + options_.join_timeout), true);
    if (finished_ || attempt != reconnects_) co_return;
    if (!failed) break;
    if (std::chrono::steady_clock::now() + pause >= deadline) {
      finish({signal_close, cause});
      co_return;
    }
    retry_timer_.expires_after(pause);
    boost::system::error_code ignored;
    co_await retry_timer_.async_wait(ec_token(ignored));
    if (finished_ || attempt != reconnects_) co_return;
    pause = std::min(pause * 2, std::chrono::milliseconds(2000));
  }
  start_loops();

  // Our tracks go out again one by one; each keeps its place in `sent_` until the room has confirmed
  // it again, so that a further loss republishes whatever is left.
  const auto old = sent_;
  for (const auto& [sid, sent] : old) {
    if (sent.track) sent.track->on_mute(nullptr);
    // Two statements: g++ destroys a co_await's result twice inside a conditional expression.
    std::expected<Publication, std::string> again;
    if (sent.video) {
      again = co_await publish_video_now(sent.video, sent.video_options, sid);
    } else {
      again = co_await publish_now(sent.track, sent.options, sid);
    }
    if (finished_ || attempt != reconnects_) co_return;
    if (again) {
      tell(TrackRepublished{sent.track, sid, std::move(*again)});
      continue;
    }
    sent_.erase(sid);
    auto was = std::ranges::find(ours, sid, &Publication::sid);
    Publication gone = was != ours.end() ? *was
                       : sent.video      ? Publication{.sid = sid,
                                                       .name = sent.video_options.name,
                                                       .source = sent.video_options.source,
                                                       .dtx = false,
                                                       .video_track = sent.video}
                                         : Publication{.sid = sid,
                                                       .name = sent.options.name,
                                                       .source = sent.options.source,
                                                       .muted = sent.track->muted(),
                                                       .dtx = sent.options.dtx,
                                                       .track = sent.track};
    tell(TrackUnpublished{local_participant().identity, std::move(gone), true});
  }
  {
    std::lock_guard lock(lock_);
    connection_ = ConnectionState::connected;
  }
  tell(Reconnected{});
}

std::optional<std::string> Room::start_peers(const livekit::JoinResponse& join) {
  // What the connections of an earlier join report is of no use any more.
  const auto generation = ++peers_generation_;
  auto post = [post = weak_post(), generation](std::function<void(Room&)> work) {
    post([generation, work = std::move(work)](Room& r) {
      if (r.peers_generation_ == generation) work(r);
    });
  };
  auto handlers = [post](livekit::SignalTarget target) {
    return PeerHandlers{
        .on_candidate =
            [post, target](std::string candidate) {
              post([target, candidate = std::move(candidate)](Room& r) {
                livekit::SignalRequest request;
                request.mutable_trickle()->set_candidateinit(candidate);
                request.mutable_trickle()->set_target(target);
                r.send(request);
              });
            },
        .on_track =
            [post](rtc_binding::TrackEvent event) {
              post([event = std::move(event)](Room& r) mutable { r.track_arrived(std::move(event)); });
            },
        .on_state = [](rtc_binding::PeerConnectionState) {},
        .on_data_channel =
            [post](rtc_binding::DataChannel channel) { post([channel](Room& r) { r.listen(channel); }); },
    };
  };
  offer_in_flight_ = false;
  offer_wanted_ = false;
  offer_id_ = 0;
  data_in_.clear();
  auto publisher = PeerTransport::create(factory_, join, handlers(livekit::PUBLISHER));
  if (!publisher) return publisher.error();
  auto subscriber = PeerTransport::create(factory_, join, handlers(livekit::SUBSCRIBER));
  if (!subscriber) return subscriber.error();
  publisher_ = std::move(*publisher);
  subscriber_ = std::move(*subscriber);
  auto reliable = rtc_binding::peer_connection::create_data_channel(publisher_->connection(), reliable_label, {});
  if (auto failed = failure_of(reliable, "data channel failed")) return failed;
  auto lossy = rtc_binding::peer_connection::create_data_channel(publisher_->connection(), lossy_label,
                                                                 {.ordered = false, .max_retransmits = 0});
  if (auto failed = failure_of(lossy, "data channel failed")) return failed;
  reliable_out_ = std::move(*reliable);
  lossy_out_ = std::move(*lossy);
  return std::nullopt;
}

void Room::listen(rtc_binding::DataChannel channel) {
  const std::string label = rtc_binding::data_channel::label(channel);
  rtc_binding::data_channel::on_message(channel, [post = weak_post(), label](const rtc_binding::DataBuffer& buffer) {
    std::string bytes(reinterpret_cast<const char*>(buffer.data.data()), buffer.data.size());
    post([label, bytes = std::move(bytes)](Room& r) mutable { r.data_arrived(label, std::move(bytes)); });
  });
  data_in_.push_back(std::move(channel));
}

void Room::post(std::function<void(Room&)> work) {
  asio::post(strand_, [self = shared_from_this(), work = std::move(work)] {
    if (!self->finished_) work(*self);
  });
}

std::function<void(std::function<void(Room&)>)> Room::weak_post() {
  return [strand = strand_, weak = weak_from_this()](std::function<void(Room&)> work) {
    asio::post(strand, [weak, work = std::move(work)] {
      if (auto room = weak.lock(); room && !room->finished_) work(*room);
    });
  };
}

void Room::track_arrived(rtc_binding::TrackEvent event) {
  auto* audio = std::get_if<rtc_binding::RtcAudioTrack>(&event.track);
  if (!audio) return;
  // The room names the publisher and the publication in the stream id: "participant sid|track sid".
  std::string stream = event.streams.empty() ? "" : rtc_binding::media_stream::id(event.streams.front());
  std::unique_lock lock(lock_);
  auto subscribed = state_.subscribed(stream, *audio, event.receiver);
  lock.unlock();
  tell(std::move(subscribed));
}

void Room::publish(std::vector<RoomEvent> events) {
  for (auto& event : events) tell(std::move(event));
}

void Room::tell(RoomEvent event) {
  // A reader this far behind no longer follows the room: the session ends rather than grow.
  if (!events_.push(std::move(event))) finish({protocol_fault, "the room's events were not read"});
}

void Room::finish(Disconnected last) {
  if (finished_) return;
  finished_ = true;
  {
    std::lock_guard lock(lock_);
    connection_ = ConnectionState::disconnected;
  }
  events_.end_with(std::move(last));
  for (auto& [cid, pending] : pending_publishes_) pending->ready.cancel();
  let_go_of_sent();
  if (publisher_) publisher_->close();
  if (subscriber_) subscriber_->close();
  if (opening_) opening_->stop();
  link_->abort();
  ping_timer_.cancel();
  retry_timer_.cancel();
  outbox_ready_.cancel();
}

void Room::let_go_of_sent() {
  for (auto& [sid, sent] : sent_) {
    if (sent.track) sent.track->on_mute(nullptr);
    // A closed sender keeps its track, so the source's hold on the sender's handler would keep all
    // three alive.
    if (sent.video) rtc_binding::video_source::clear_packet_trailer_handler(sent.video->source());
  }
}

asio::awaitable<void> Room::close() { co_await asio::co_spawn(strand_, close_on_strand(), asio::use_awaitable); }

asio::awaitable<void> Room::close_on_strand() {
  // While reconnecting there is no link to say goodbye on.
  if (!writer_done_ && linked_) {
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
  if (opening_) opening_->stop();
  ping_timer_.cancel();
  retry_timer_.cancel();
  link_->abort();
  for (auto& [cid, pending] : pending_publishes_) pending->ready.cancel();
  let_go_of_sent();
  if (publisher_) publisher_->close();
  if (subscriber_) subscriber_->close();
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
