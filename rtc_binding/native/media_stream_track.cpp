/*
 * Gives audio and video tracks one common set of operations, and lists the tracks of a stream.
 * Shared queries convert the variant to the glue's common track with as_media, pass it through
 * base and call the bridge; wrap_native_track goes the opposite way and picks the variant by the
 * track's kind. Video tracks also carry a slot that keeps a packet-trailer handler alive. The
 * debug texts are built from these same queries.
 */
#include "rtc_binding/native/media_stream_track.h"

#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace track_ffi = rtc_bridge::media_stream_track::ffi;

std::string_view debug_text(TrackState state) { return state == TrackState::Live ? "Live" : "Ended"; }

namespace media_stream_track {

// What is not audio must be video, as the variant has two alternatives. A third would make
// std::get throw here.
std::shared_ptr<rtc_glue::MediaStreamTrack> as_media(const RtcMediaTrack& track) {
  if (const auto* audio = std::get_if<RtcAudioTrack>(&track)) {
    return track_ffi::audio_track_to_media(audio->handle);
  }
  return track_ffi::video_track_to_media(std::get<RtcVideoTrack>(track).handle);
}

namespace {
// Returns a reference into an object that the caller's shared_ptr keeps alive. The callers below
// pass a temporary, which lasts until the end of the full expression, so the glue call has to stay
// in that same expression.
rtc_glue::MediaStreamTrack& base(const std::shared_ptr<rtc_glue::MediaStreamTrack>& handle) {
  return get<rtc_glue::MediaStreamTrack>(handle, "MediaStreamTrack");
}
}  // namespace

std::string id(const RtcMediaTrack& track) { return track_ffi::id(base(as_media(track))); }
bool enabled(const RtcMediaTrack& track) { return track_ffi::enabled(base(as_media(track))); }
bool set_enabled(const RtcMediaTrack& track, bool enabled) {
  return track_ffi::set_enabled(base(as_media(track)), enabled);
}
TrackState state(const RtcMediaTrack& track) {
  // The 2 is the number of TrackState values, Live = 0 and Ended = 1.
  return enum_from_glue<TrackState>(track_ffi::state(base(as_media(track))), 2, "TrackState");
}

bool same_track(const RtcAudioTrack& track, const RtcAudioTrack& other) {
  // A track without a handle equals nothing, not even itself. The test also guards the
  // dereferences below.
  if (!track.handle || !other.handle) return false;
  return track_ffi::same_track(*track_ffi::audio_track_to_media(track.handle),
                               *track_ffi::audio_track_to_media(other.handle));
}

RtcMediaTrack wrap_native_track(std::shared_ptr<rtc_glue::MediaStreamTrack> handle) {
  // Read before the handle is moved into a conversion below.
  const std::string kind = track_ffi::kind(base(handle));
  if (kind == "audio") return RtcAudioTrack{track_ffi::media_to_audio_track(std::move(handle))};
  if (kind == "video") {
    RtcVideoTrack video;
    // Assigned by name because trailer_slot is the first member and keeps its default. Each wrap
    // makes a new slot, so a handler stored through one wrapper is seen by its copies but not by
    // another wrap of the same track.
    video.handle = track_ffi::media_to_video_track(std::move(handle));
    return video;
  }
  fatal("unknown track kind");
}

}  // namespace media_stream_track

void audio_track::set_volume(const RtcAudioTrack& track, double volume) {
  rtc_bridge::audio_track::ffi::set_volume(get<rtc_glue::AudioTrack>(track.handle, "AudioTrack"), volume);
}

// Only stores a reference and attaches nothing to the track. A handler with a null handle empties
// the slot.
void video_track::set_packet_trailer_handler(const RtcVideoTrack& track, PacketTrailerHandler handler) {
  std::lock_guard lock(track.trailer_slot->lock);
  track.trailer_slot->handler = std::move(handler.handle);
}

namespace media_stream {

std::string id(const MediaStream& stream) {
  return rtc_bridge::media_stream::ffi::id(get<rtc_glue::MediaStream>(stream.handle, "MediaStream"));
}

std::vector<RtcAudioTrack> audio_tracks(const MediaStream& stream) {
  std::vector<RtcAudioTrack> tracks;
  for (auto& handle :
       rtc_bridge::media_stream::ffi::get_audio_tracks(get<rtc_glue::MediaStream>(stream.handle, "MediaStream"))) {
    tracks.push_back(RtcAudioTrack{std::move(handle)});
  }
  return tracks;
}

std::vector<RtcVideoTrack> video_tracks(const MediaStream& stream) {
  std::vector<RtcVideoTrack> tracks;
  for (auto& handle :
       rtc_bridge::media_stream::ffi::get_video_tracks(get<rtc_glue::MediaStream>(stream.handle, "MediaStream"))) {
    RtcVideoTrack video;
    video.handle = std::move(handle);
    tracks.push_back(std::move(video));
  }
  return tracks;
}

}  // namespace media_stream

// Gives, for example, RtcAudioTrack { id: "a1", enabled: true, state: Live }. The three values
// come from separate glue calls, so a track that changes meanwhile can show a mix.
std::string debug(const RtcMediaTrack& track) {
  const char* name = std::holds_alternative<RtcAudioTrack>(track) ? "RtcAudioTrack" : "RtcVideoTrack";
  return std::string(name) + " { id: \"" + media_stream_track::id(track) +
         "\", enabled: " + (media_stream_track::enabled(track) ? "true" : "false") +
         ", state: " + std::string(debug_text(media_stream_track::state(track))) + " }";
}

std::string debug(const MediaStream& stream) {
  std::string text = "MediaStream { id: \"" + media_stream::id(stream) + "\", audio_tracks: [";
  const char* separator = "";
  for (auto& track : media_stream::audio_tracks(stream)) {
    text += separator + debug(RtcMediaTrack(track));
    separator = ", ";
  }
  text += "], video_tracks: [";
  // Reset so that the video list does not begin with a comma left over from the audio list.
  separator = "";
  for (auto& track : media_stream::video_tracks(stream)) {
    text += separator + debug(RtcMediaTrack(track));
    separator = ", ";
  }
  return text + "] }";
}

}  // namespace quorin::rtc_binding::native
