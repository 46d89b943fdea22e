// Media tracks and streams.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "rtc_binding/native/core.h"
#include "rtc_binding/native/packet_trailer.h"

namespace quorin::rtc_binding::native {

enum class TrackState : uint8_t { Live = 0, Ended = 1 };
std::string_view debug_text(TrackState state);

struct RtcAudioTrack {
  std::shared_ptr<rtc_glue::AudioTrack> handle;
};

// Holds the packet-trailer handler of a received video track for as long as the track lives.
struct TrailerSlot {
  std::mutex lock;
  std::shared_ptr<rtc_glue::PacketTrailerHandler> handler;
};

struct RtcVideoTrack {
  std::shared_ptr<TrailerSlot> trailer_slot = std::make_shared<TrailerSlot>();
  std::shared_ptr<rtc_glue::VideoTrack> handle;
};

using RtcMediaTrack = std::variant<RtcAudioTrack, RtcVideoTrack>;

struct MediaStream {
  std::shared_ptr<rtc_glue::MediaStream> handle;
};

namespace media_stream_track {
std::string id(const RtcMediaTrack& track);
bool enabled(const RtcMediaTrack& track);
bool set_enabled(const RtcMediaTrack& track, bool enabled);
TrackState state(const RtcMediaTrack& track);
bool same_track(const RtcAudioTrack& track, const RtcAudioTrack& other);
// The track of either kind, seen as the glue's common track.
std::shared_ptr<rtc_glue::MediaStreamTrack> as_media(const RtcMediaTrack& track);
RtcMediaTrack wrap_native_track(std::shared_ptr<rtc_glue::MediaStreamTrack> handle);
}  // namespace media_stream_track

namespace audio_track {
void set_volume(const RtcAudioTrack& track, double volume);
}

namespace video_track {
// Keeps a receiver's handler alive with the track; the one stored before is released.
void set_packet_trailer_handler(const RtcVideoTrack& track, PacketTrailerHandler handler);
}  // namespace video_track

namespace media_stream {
std::string id(const MediaStream& stream);
std::vector<RtcAudioTrack> audio_tracks(const MediaStream& stream);
std::vector<RtcVideoTrack> video_tracks(const MediaStream& stream);
}  // namespace media_stream

std::string debug(const RtcMediaTrack& track);
std::string debug(const MediaStream& stream);

}  // namespace quorin::rtc_binding::native
