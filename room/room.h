#pragma once
// A connected media room: the signal link, the room's state and its event stream.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "base/json.h"

#include "livekit.pb.h"
#include "room/event_stream.h"
#include "room/local_track.h"
#include "room/peer_transport.h"
#include "room/room_events.h"
#include "room/room_state.h"
#include "room/stats_report.h"
#include "room/signal_link.h"
#include "rtc_binding/data_channel.h"
#include "rtc_binding/rtp_transceiver.h"

namespace quorin::room {

class Room : public std::enable_shared_from_this<Room> {
 public:
  // Joins within `options.join_timeout`; the error text never holds the token. The two peer
  // connections come from `factory`.
  static boost::asio::awaitable<std::expected<std::shared_ptr<Room>, std::string>> connect(
      std::string url, std::string token, RoomOptions options, rtc_binding::PeerConnectionFactory factory);

  EventStream<RoomEvent>& events() { return events_; }

  std::string name() const;
  ConnectionState connection_state() const;
  Participant local_participant() const;
  std::vector<Participant> remote_participants() const;

  // Announces the track, sends it on the publisher connection and offers; the publication once
  // the room has confirmed it, within the options' publish time-out. A muted track is published muted.
  boost::asio::awaitable<std::expected<Publication, std::string>> publish_track(std::shared_ptr<LocalAudioTrack> track,
                                                                                PublishOptions options);
  // The same for a video track over a native source, as one H.264 layer of the source's size.
  boost::asio::awaitable<std::expected<Publication, std::string>> publish_video_track(
      std::shared_ptr<LocalVideoTrack> track, VideoPublishOptions options);
  // Stops sending one of our publications; the publication as it was.
  boost::asio::awaitable<std::expected<Publication, std::string>> unpublish_track(std::string sid);

  // A remote publication, by sid: whether its audio comes to us, and whether the room forwards it
  // (a disabled one stays subscribed but silent). False when no remote participant has it.
  bool set_subscribed(const std::string& sid, bool subscribed);
  bool set_enabled(const std::string& sid, bool enabled);
  // Whether one of our audio publications sends with DTX, changed in place: the room is told and
  // the publisher connection is offered again. False when no publication of ours has the sid.
  bool set_dtx(const std::string& sid, bool dtx);
  // The floor of a subscribed remote track's jitter buffer, in seconds; false when the track has
  // no receiver now.
  bool set_jitter_buffer_minimum_delay(const rtc_binding::RtcAudioTrack& track, double seconds);

  // Sends a user data packet over the publisher connection's reliable or lossy channel.
  boost::asio::awaitable<std::expected<void, std::string>> send_data(DataMessage message);

  // Both connections' statistics within 2 s.
  boost::asio::awaitable<std::expected<StatsReport, std::string>> stats();

  // Tells the room we leave, closes the link and ends the event stream, within 2 s; stops a join
  // still in flight.
  boost::asio::awaitable<void> close();

  Room(boost::asio::any_io_executor executor, rtc_binding::PeerConnectionFactory factory);
  ~Room();

 private:
  boost::asio::awaitable<std::optional<std::string>> join(std::string url, std::string token, RoomOptions options);
  // Opens a link and reads the join response by `deadline`; `again` after a lost link.
  boost::asio::awaitable<std::optional<std::string>> join_once(std::chrono::steady_clock::time_point deadline,
                                                               bool again);
  void start_loops();
  // The link broke: join again within the reconnect time-out, then republish.
  void link_lost(const std::shared_ptr<SignalLink>& link, std::string cause);
  boost::asio::awaitable<void> reconnect(std::shared_ptr<Room> self, std::string cause, std::uint64_t attempt);
  // Each runs for one link and ends when that link is no longer the room's.
  boost::asio::awaitable<void> read_loop(std::shared_ptr<Room> self, std::shared_ptr<SignalLink> link);
  boost::asio::awaitable<void> write_loop(std::shared_ptr<Room> self, std::shared_ptr<SignalLink> link);
  boost::asio::awaitable<void> ping_loop(std::shared_ptr<Room> self, std::shared_ptr<SignalLink> link);
  boost::asio::awaitable<void> close_on_strand();
  void handle(const livekit::SignalResponse& message);
  std::optional<std::string> start_peers(const livekit::JoinResponse& join);
  // On the strand, from a caller holding the room.
  void post(std::function<void(Room&)> work);
  // The way in for libwebrtc's threads: it holds the room weakly and takes it only on the strand,
  // so that the room's last reference never goes on their threads.
  std::function<void(std::function<void(Room&)>)> weak_post();
  void negotiate_publisher();
  void answer_subscriber(const livekit::SessionDescription& offer);
  void accept_publisher_answer(const livekit::SessionDescription& answer);
  void add_candidate(const livekit::TrickleRequest& trickle);
  void track_arrived(rtc_binding::TrackEvent event);
  boost::asio::awaitable<std::expected<Publication, std::string>> publish_on_strand(
      std::shared_ptr<LocalAudioTrack> track, PublishOptions options);
  // `replacing`: the sid of ours the track was published under before the link was lost.
  boost::asio::awaitable<std::expected<Publication, std::string>> publish_now(std::shared_ptr<LocalAudioTrack> track,
                                                                              PublishOptions options,
                                                                              std::optional<std::string> replacing);
  boost::asio::awaitable<std::expected<Publication, std::string>> publish_video_on_strand(
      std::shared_ptr<LocalVideoTrack> track, VideoPublishOptions options);
  boost::asio::awaitable<std::expected<Publication, std::string>> publish_video_now(
      std::shared_ptr<LocalVideoTrack> track, VideoPublishOptions options, std::optional<std::string> replacing);
  // Announces a track and waits for the room's confirmation; an error text when none came.
  boost::asio::awaitable<std::expected<livekit::TrackInfo, std::string>> announce(const livekit::SignalRequest& request,
                                                                                  const std::string& cid);
  boost::asio::awaitable<std::expected<void, std::string>> send_data_on_strand(DataMessage message);
  boost::asio::awaitable<std::expected<Publication, std::string>> unpublish_on_strand(std::string sid);
  boost::asio::awaitable<std::optional<std::pair<rtc_binding::PeerConnection, rtc_binding::PeerConnection>>>
  peers_on_strand();
  // Our publication's track leaves the publisher connection; the publication it was.
  std::optional<Publication> take_down(const std::string& sid);
  // Our own mute or unmute of a published track, told to the room.
  void tell_mute(const std::string& sid, bool muted);
  void change_dtx(const std::string& sid, bool dtx);
  void room_muted(const livekit::MuteTrackRequest& mute);
  void room_unpublished(const std::string& sid);
  void data_arrived(const std::string& label, std::string bytes);
  void listen(rtc_binding::DataChannel channel);
  void send(const livekit::SignalRequest& request);
  // The session is over for our tracks: no more mute reports, and every video source lets go of
  // its sender.
  void let_go_of_sent();
  // The session is over: the last event, then the stream ends and the link is dropped.
  void finish(Disconnected last);
  void publish(std::vector<RoomEvent> events);
  void tell(RoomEvent event);

  boost::asio::strand<boost::asio::any_io_executor> strand_;
  EventStream<RoomEvent> events_;
  SignalAddress address_;
  std::string token_;  // for joining again; never shown
  std::shared_ptr<SignalLink> link_;
  // The opening of the link a join waits on, stopped by the close.
  std::shared_ptr<OpeningStop> opening_;
  // The link is up and its loops run; false while reconnecting.
  bool linked_ = false;
  std::uint64_t reconnects_ = 0;
  std::uint64_t peers_generation_ = 0;
  // Messages to write; none is the closing handshake.
  std::deque<std::optional<std::string>> outbox_;
  boost::asio::steady_timer outbox_ready_;
  boost::asio::steady_timer ping_timer_;
  boost::asio::steady_timer closed_;
  boost::asio::steady_timer retry_timer_;
  std::chrono::seconds ping_interval_{0};
  std::chrono::seconds ping_timeout_{0};
  std::chrono::steady_clock::time_point last_pong_;
  std::int64_t rtt_ms_ = 0;
  rtc_binding::PeerConnectionFactory factory_;
  std::unique_ptr<PeerTransport> publisher_;
  std::unique_ptr<PeerTransport> subscriber_;
  bool offer_in_flight_ = false;
  bool offer_wanted_ = false;
  bool dtx_ = true;
  std::uint32_t offer_id_ = 0;
  struct PendingPublish {
    explicit PendingPublish(boost::asio::strand<boost::asio::any_io_executor>& strand) : ready(strand) {}
    boost::asio::steady_timer ready;
    std::optional<livekit::TrackInfo> info;
    bool lost = false;
  };
  std::map<std::string, std::shared_ptr<PendingPublish>> pending_publishes_;  // by cid
  // One of `track` and `video` is set.
  struct Sent {
    std::shared_ptr<LocalAudioTrack> track;
    rtc_binding::RtpTransceiver transceiver;
    PublishOptions options;
    std::shared_ptr<LocalVideoTrack> video;
    VideoPublishOptions video_options;
  };
  std::map<std::string, Sent> sent_;  // our publications, by sid
  std::optional<rtc_binding::DataChannel> reliable_out_;
  std::optional<rtc_binding::DataChannel> lossy_out_;
  std::vector<rtc_binding::DataChannel> data_in_;
  RoomOptions options_;
  bool finished_ = false;
  bool writer_done_ = false;

  mutable std::mutex lock_;  // guards the fields below, read from any thread
  RoomState state_;
  ConnectionState connection_ = ConnectionState::disconnected;
};

}  // namespace quorin::room
