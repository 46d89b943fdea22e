#pragma once
// What the room client knows of a room and tells about it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "rtc_binding/media_stream_track.h"
#include "rtc_binding/rtp_sender.h"

namespace quorin::room {

enum class TrackSource { unknown, camera, microphone, screenshare, screenshare_audio };

// "Unknown", "Camera", "Microphone", "Screenshare", "ScreenshareAudio".
const char* source_name(TrackSource source);

struct Permission {
  bool can_subscribe = false;
  bool can_publish = false;
  bool can_publish_data = false;
  std::vector<TrackSource> can_publish_sources;  // empty: every source
  bool operator==(const Permission&) const = default;
};

struct Publication {
  std::string sid;
  std::string name;
  TrackSource source = TrackSource::unknown;
  bool muted = false;
  bool dtx = true;
  bool operator==(const Publication&) const = default;
};

struct Participant {
  std::string sid;
  std::string identity;
  std::string name;
  std::optional<Permission> permission;
  std::vector<Publication> publications;
};

enum class ConnectionState { disconnected, connected, reconnecting };

// "Disconnected", "Connected", "Reconnecting".
const char* state_name(ConnectionState state);

struct RoomOptions {
  bool auto_subscribe = true;
  bool adaptive_stream = false;
  // From the start of the connect to the join response.
  std::chrono::milliseconds join_timeout{15000};
};

struct PublishOptions {
  std::string name = "microphone";
  TrackSource source = TrackSource::microphone;
  bool dtx = true;
  std::optional<std::uint64_t> max_bitrate;  // bit/s
};

struct ParticipantConnected {
  Participant participant;
};
struct ParticipantDisconnected {
  Participant participant;
};
// The speaking participants, loudest first.
struct ActiveSpeakersChanged {
  std::vector<std::string> identities;
};
struct PermissionChanged {
  std::string identity;
  bool local = false;
  Permission permission;
};
// A remote participant's publication appeared or went.
struct TrackPublished {
  std::string identity;
  Publication publication;
};
struct TrackUnpublished {
  std::string identity;
  Publication publication;
};
// A publication's mute changed, a remote one's or (`local`) one of ours.
struct TrackMuted {
  std::string identity;
  std::string sid;
  bool muted = false;
  bool local = false;
};
// A remote audio track arrived on the subscriber connection; it plays at volume 0 until set.
struct TrackSubscribed {
  std::string identity;
  Publication publication;
  rtc_binding::RtcAudioTrack track;
  rtc_binding::RtpReceiver receiver;
};
// The room ended the session or the link failed beyond repair; the stream ends after it.
// `reason` is the protocol's disconnect reason in camel case ("ParticipantRemoved", ...), `detail`
// what went wrong when the client itself gave up.
struct Disconnected {
  std::string reason;
  std::string detail;
};

using RoomEvent = std::variant<ParticipantConnected, ParticipantDisconnected, ActiveSpeakersChanged, PermissionChanged,
                               TrackPublished, TrackUnpublished, TrackMuted, TrackSubscribed, Disconnected>;

}  // namespace quorin::room
