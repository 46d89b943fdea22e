#pragma once
// What the room client knows of a room and tells about it.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "room/local_track.h"
#include "room/local_video_track.h"
#include "room/name_lookup.h"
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
  // Ours: the track it sends, audio or video.
  std::shared_ptr<LocalAudioTrack> track;
  std::shared_ptr<LocalVideoTrack> video_track;
  // A remote one's audio while we are subscribed to it, and whether the room forwards it to us.
  std::optional<rtc_binding::RtcAudioTrack> remote_track;
  bool enabled = true;
  bool subscribed() const { return remote_track.has_value(); }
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
  // From asking to publish to the room's confirmation.
  std::chrono::milliseconds publish_timeout{10000};
  // From the loss of the signal link to joining again.
  std::chrono::milliseconds reconnect_timeout{20000};
  // Finds the room's addresses; tests put a resolver of their own here.
  NameLookup lookup = look_up_by_system;
};

struct PublishOptions {
  std::string name = "microphone";
  TrackSource source = TrackSource::microphone;
  bool dtx = true;
  std::optional<std::uint64_t> max_bitrate;  // bit/s
};

// Video goes out as one H.264 layer: this client sends no simulcast.
struct VideoPublishOptions {
  std::string name = "camera";
  TrackSource source = TrackSource::camera;
  rtc_binding::VideoEncoderBackend encoder_backend = rtc_binding::VideoEncoderBackend::Auto;
  std::optional<std::uint64_t> max_bitrate;  // bit/s
  std::optional<double> max_framerate;
};

// A user data packet to send: to everyone, or only to the identities named.
struct DataMessage {
  std::string payload;
  std::string topic;
  bool reliable = true;
  std::vector<std::string> destination_identities;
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
// `local`: the room took one of ours away (our own unpublishing is not told).
struct TrackUnpublished {
  std::string identity;
  Publication publication;
  bool local = false;
};
// A publication's mute changed, a remote one's or (`local`) one of ours that the room muted or
// unmuted (our own muting is not told).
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
// A user data packet another participant sent us.
struct DataReceived {
  std::string identity;
  std::string payload;
  std::string topic;
  bool reliable = true;
};
// The signal link was lost: the client joins afresh, within the options' reconnect time-out.
struct Reconnecting {};
// One of our tracks went out again after a reconnection, under a new publication (which names a
// video track; `track` is the audio one).
struct TrackRepublished {
  std::shared_ptr<LocalAudioTrack> track;
  std::string replaced_sid;
  Publication publication;
};
// Joined again, every track we could republish out again.
struct Reconnected {};
// The room ended the session or the link failed beyond repair; the stream ends after it.
// `reason` is the protocol's disconnect reason in camel case ("ParticipantRemoved", ...), `detail`
// what went wrong when the client itself gave up.
struct Disconnected {
  std::string reason;
  std::string detail;
};

using RoomEvent = std::variant<ParticipantConnected, ParticipantDisconnected, ActiveSpeakersChanged, PermissionChanged,
                               TrackPublished, TrackUnpublished, TrackMuted, TrackSubscribed, DataReceived,
                               Reconnecting, TrackRepublished, Reconnected, Disconnected>;

}  // namespace quorin::room
