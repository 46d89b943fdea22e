// What the room sends of ours: publishing and unpublishing our tracks, their mute and DTX as the
// room is told, and user data packets over the publisher connection's channels.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "room/room.h"
#include "room/room_terms.h"
#include "rtc_binding/rtp_transceiver.h"

namespace quorin::room {
namespace asio = boost::asio;
using namespace room_terms;

namespace {

constexpr auto data_open_limit = std::chrono::seconds(10);
// Above this a packet no longer fits one message of the data channel.
constexpr std::size_t max_data_payload = 64 * 1024;

}  // namespace

asio::awaitable<std::expected<Publication, std::string>> Room::publish_track(std::shared_ptr<LocalAudioTrack> track,
                                                                             PublishOptions options) {
  co_return co_await asio::co_spawn(strand_, publish_on_strand(std::move(track), std::move(options)),
                                    asio::use_awaitable);
}

asio::awaitable<std::expected<Publication, std::string>> Room::publish_on_strand(std::shared_ptr<LocalAudioTrack> track,
                                                                                 PublishOptions options) {
  if (finished_) co_return std::unexpected("the room is closed");
  if (!linked_) co_return std::unexpected("the room is reconnecting");
  co_return co_await publish_now(std::move(track), std::move(options), std::nullopt);
}

asio::awaitable<std::expected<Publication, std::string>> Room::publish_now(std::shared_ptr<LocalAudioTrack> track,
                                                                           PublishOptions options,
                                                                           std::optional<std::string> replacing) {
  if (finished_) co_return std::unexpected("the room is closed");
  const std::string cid = track->id();
  for (const auto& [sid, sent] : sent_) {
    if (sent.track == track && sid != replacing) co_return std::unexpected("the track is already published");
  }
  livekit::SignalRequest request;
  auto* add = request.mutable_add_track();
  add->set_cid(cid);
  add->set_name(options.name);
  add->set_type(livekit::AUDIO);
  add->set_source(static_cast<livekit::TrackSource>(options.source));
  add->set_disable_dtx(!options.dtx);
  add->set_muted(track->muted());
  auto confirmed = co_await announce(request, cid);
  if (!confirmed) co_return std::unexpected(confirmed.error());
  const auto& info = *confirmed;

  rtc_binding::RtpTransceiverInit init{rtc_binding::RtpTransceiverDirection::SendOnly, {cid}, {}};
  auto transceiver = rtc_binding::peer_connection::add_transceiver(publisher_->connection(), track->rtc(), init);
  if (!transceiver) co_return std::unexpected("the track cannot be sent: " + rtc_binding::display(transceiver.error()));
  if (options.max_bitrate) {
    auto sender = rtc_binding::rtp_transceiver::sender(*transceiver);
    auto parameters = rtc_binding::rtp_sender::get_parameters(sender);
    for (auto& encoding : parameters.encodings) encoding.max_bitrate = options.max_bitrate;
    if (auto set = rtc_binding::rtp_sender::set_parameters(sender, std::move(parameters)); !set) {
      co_return std::unexpected("the bitrate was refused: " + rtc_binding::display(set.error()));
    }
  }
  dtx_ = options.dtx;
  negotiate_publisher();
  Publication publication{info.sid(), info.name(), options.source, info.muted(), !info.disable_dtx(), track};
  if (replacing) sent_.erase(*replacing);
  sent_[info.sid()] = {track, *transceiver, options, nullptr, {}};
  track->on_mute(
      [post = weak_post(), sid = info.sid()](bool muted) { post([sid, muted](Room& r) { r.tell_mute(sid, muted); }); });
  {
    std::lock_guard lock(lock_);
    state_.add_local(publication);
  }
  // A mute between the announcement and now is told at once.
  if (track->muted() != publication.muted) {
    tell_mute(publication.sid, track->muted());
    publication.muted = track->muted();
  }
  co_return publication;
}

asio::awaitable<std::expected<livekit::TrackInfo, std::string>> Room::announce(const livekit::SignalRequest& request,
                                                                               const std::string& cid) {
  if (pending_publishes_.contains(cid)) co_return std::unexpected("the track is already being published");
  auto pending = std::make_shared<PendingPublish>(strand_);
  pending_publishes_[cid] = pending;
  send(request);
  pending->ready.expires_after(options_.publish_timeout);
  boost::system::error_code ignored;
  co_await pending->ready.async_wait(ec_token(ignored));
  pending_publishes_.erase(cid);
  if (finished_) co_return std::unexpected("the room is closed");
  if (pending->lost) co_return std::unexpected("the link to the room was lost");
  if (!pending->info) co_return std::unexpected("the room did not confirm the publication in time");
  co_return *pending->info;
}

asio::awaitable<std::expected<Publication, std::string>> Room::unpublish_track(std::string sid) {
  co_return co_await asio::co_spawn(strand_, unpublish_on_strand(std::move(sid)), asio::use_awaitable);
}

asio::awaitable<std::expected<Publication, std::string>> Room::unpublish_on_strand(std::string sid) {
  if (finished_) co_return std::unexpected("the room is closed");
  auto gone = take_down(sid);
  if (!gone) co_return std::unexpected("no publication of ours has the sid " + sid.substr(0, 64));
  co_return std::move(*gone);
}

std::optional<Publication> Room::take_down(const std::string& sid) {
  auto it = sent_.find(sid);
  if (it == sent_.end()) return std::nullopt;
  auto sent = std::move(it->second);
  sent_.erase(it);
  if (sent.track) sent.track->on_mute(nullptr);
  // The source holds the sender's trailer handler, which holds the sender and its track: letting it
  // go frees the three.
  if (sent.video) rtc_binding::video_source::clear_packet_trailer_handler(sent.video->source());
  rtc_binding::peer_connection::remove_track(publisher_->connection(),
                                             rtc_binding::rtp_transceiver::sender(sent.transceiver));
  negotiate_publisher();
  std::lock_guard lock(lock_);
  return state_.remove_local(sid);
}

void Room::tell_mute(const std::string& sid, bool muted) {
  {
    std::lock_guard lock(lock_);
    if (!state_.set_local_muted(sid, muted)) return;
  }
  livekit::SignalRequest request;
  request.mutable_mute()->set_sid(sid);
  request.mutable_mute()->set_muted(muted);
  send(request);
}

bool Room::set_dtx(const std::string& sid, bool dtx) {
  {
    std::lock_guard lock(lock_);
    if (!state_.set_local_dtx(sid, dtx)) return false;
  }
  post([sid, dtx](Room& r) { r.change_dtx(sid, dtx); });
  return true;
}

void Room::change_dtx(const std::string& sid, bool dtx) {
  auto it = sent_.find(sid);
  if (it == sent_.end() || it->second.options.dtx == dtx) return;
  // Kept in the options, so that a republication after a lost link sends the same way.
  it->second.options.dtx = dtx;
  dtx_ = dtx;
  livekit::SignalRequest request;
  auto* update = request.mutable_update_audio_track();
  update->set_track_sid(sid);
  if (!dtx) update->add_features(livekit::TF_NO_DTX);
  send(request);
  negotiate_publisher();
}

void Room::room_muted(const livekit::MuteTrackRequest& mute) {
  auto it = sent_.find(mute.sid());
  if (it == sent_.end()) return;
  if (it->second.track) it->second.track->set_muted(mute.muted(), false);
  std::string identity;
  {
    std::lock_guard lock(lock_);
    if (!state_.set_local_muted(mute.sid(), mute.muted())) return;
    identity = state_.local().identity;
  }
  tell(TrackMuted{identity, mute.sid(), mute.muted(), true});
}

void Room::room_unpublished(const std::string& sid) {
  auto gone = take_down(sid);
  if (!gone) return;
  tell(TrackUnpublished{local_participant().identity, std::move(*gone), true});
}

asio::awaitable<std::expected<void, std::string>> Room::send_data(DataMessage message) {
  co_return co_await asio::co_spawn(strand_, send_data_on_strand(std::move(message)), asio::use_awaitable);
}

asio::awaitable<std::expected<void, std::string>> Room::send_data_on_strand(DataMessage message) {
  if (finished_) co_return std::unexpected("the room is closed");
  if (message.payload.size() > max_data_payload) co_return std::unexpected("data packet too large");
  {
    std::lock_guard lock(lock_);
    const auto& permission = state_.local().permission;
    if (permission && !permission->can_publish_data) co_return std::unexpected("no permission to send data");
  }
  // The publisher connection is offered on the first need: a track or a packet.
  if (offer_id_ == 0) negotiate_publisher();
  auto self = shared_from_this();
  if (!linked_) co_return std::unexpected("the room is reconnecting");
  const auto channel = message.reliable ? *reliable_out_ : *lossy_out_;
  const auto until = std::chrono::steady_clock::now() + data_open_limit;
  asio::steady_timer wait(strand_);
  while (rtc_binding::data_channel::state(channel) != rtc_binding::DataState::Open) {
    if (finished_) co_return std::unexpected("the room is closed");
    if (std::chrono::steady_clock::now() > until) co_return std::unexpected("the data channel did not open in time");
    wait.expires_after(std::chrono::milliseconds(10));
    boost::system::error_code ignored;
    co_await wait.async_wait(ec_token(ignored));
  }
  livekit::DataPacket packet;
  packet.set_kind(message.reliable ? livekit::DataPacket::RELIABLE : livekit::DataPacket::LOSSY);
  auto* user = packet.mutable_user();
  user->set_payload(std::move(message.payload));
  if (!message.topic.empty()) user->set_topic(message.topic);
  for (const auto& identity : message.destination_identities) {
    user->add_destination_identities(identity);
    packet.add_destination_identities(identity);
  }
  const std::string bytes = packet.SerializeAsString();
  auto sent = rtc_binding::data_channel::send(
      channel, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, true);
  if (!sent) co_return std::unexpected("data packet not sent: " + rtc_binding::display(sent.error()));
  co_return std::expected<void, std::string>{};
}

}  // namespace quorin::room
