#pragma once
// The media room as the session uses it: the calls a session makes and the events it follows. One
// adapter serves it over the program's room client; tests serve it with a fake.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "room/room_events.h"
#include "room/stats_report.h"
#include "src/native_voice/mic_feed.h"

namespace quorin::native_voice {

// The local audio track "microphone". Muting announces it to the room and disables its media.
class MicTrack {
 public:
  virtual ~MicTrack() = default;
  virtual bool muted() const = 0;
  virtual void set_muted(bool muted) = 0;
  virtual bool media_enabled() const = 0;
  virtual void set_media_enabled(bool enabled) = 0;
};

namespace room_event {
struct Reconnecting {};
struct Reconnected {};
// The room took our own publication away.
struct OwnPublicationRemoved {
  std::string sid;
};
struct TrackUnsubscribed {
  std::string identity;
  std::string sid;
};
// The room client sent one of our tracks out again under a new publication (after a lost link).
struct OwnTrackRepublished {
  std::shared_ptr<MicTrack> track;
  std::string replaced_sid;
  room::Publication publication;
};
}  // namespace room_event

// One of our publications with the track it sends.
struct LocalPublication {
  room::Publication publication;
  std::shared_ptr<MicTrack> track;
};

using SessionRoomEvent =
    std::variant<room::ParticipantConnected, room::ParticipantDisconnected, room::ActiveSpeakersChanged,
                 room::PermissionChanged, room::TrackPublished, room::TrackUnpublished, room::TrackMuted,
                 room::TrackSubscribed, room::Disconnected, room_event::Reconnecting, room_event::Reconnected,
                 room_event::OwnPublicationRemoved, room_event::TrackUnsubscribed, room_event::OwnTrackRepublished>;

class SessionRoom {
 public:
  virtual ~SessionRoom() = default;
  virtual std::string name() const = 0;
  virtual std::string local_identity() const = 0;
  virtual room::ConnectionState connection_state() const = 0;
  virtual std::optional<room::Permission> local_permission() const = 0;
  virtual std::vector<room::Participant> remote_participants() const = 0;
  // A track the session holds comes back as the very handle it holds.
  virtual std::vector<LocalPublication> local_publications() const = 0;
  // None once the stream has ended.
  virtual boost::asio::awaitable<std::optional<SessionRoomEvent>> next_event() = 0;

  // A local track "microphone" fed by the audio device module (the chosen recording device) or by
  // the source's native source.
  virtual std::shared_ptr<MicTrack> create_microphone_track(const MicSource& source) = 0;
  virtual boost::asio::awaitable<std::expected<room::Publication, std::string>> publish(
      std::shared_ptr<MicTrack> track, room::PublishOptions options) = 0;
  virtual boost::asio::awaitable<std::expected<void, std::string>> unpublish(std::string sid) = 0;
  // Whether our publication sends with DTX, changed in place.
  virtual void set_dtx(const std::string& sid, bool dtx) = 0;

  // A remote publication of `identity` by its SID.
  virtual void set_subscribed(const std::string& identity, const std::string& sid, bool subscribed) = 0;
  virtual void set_enabled(const std::string& identity, const std::string& sid, bool enabled) = 0;
  // The volume of a subscribed remote audio track's source (0..10).
  virtual void set_track_volume(const std::string& sid, double volume) = 0;
  // The WebRTC media-track id of a subscribed remote audio track; none while it has no track.
  virtual std::optional<std::string> remote_track_id(const std::string& sid) = 0;
  // The floor of its jitter buffer, in seconds; false when the track has no receiver now.
  virtual bool set_jitter_floor(const std::string& sid, double seconds) = 0;

  virtual boost::asio::awaitable<std::expected<room::StatsReport, std::string>> stats() = 0;
  virtual boost::asio::awaitable<std::expected<void, std::string>> close() = 0;
};

struct ConnectOptions {
  bool auto_subscribe = false;
  std::chrono::milliseconds join_timeout{15000};
  bool room_flag = true;
};

}  // namespace quorin::native_voice
