/*
 * Lists a stream's id and tracks for the binding layer, wrapping each libwebrtc track through the
 * runtime's get_or_create_media_stream_track.
 */
#include "rtc_glue/src/media_stream.h"

#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/media_stream_track.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_bridge::media_stream::ffi {

std::string id(const rtc_glue::MediaStream& stream) { return rtc_glue::utf8_lossy(stream.stream()->id()); }

std::vector<std::shared_ptr<rtc_glue::AudioTrack>> get_audio_tracks(const rtc_glue::MediaStream& stream) {
  std::vector<std::shared_ptr<rtc_glue::AudioTrack>> tracks;
  for (const auto& track : stream.stream()->GetAudioTracks()) {
    // The runtime returns the common base type. The unchecked downcast rests on the track coming
    // from GetAudioTracks, so its wrapper must have been made as an AudioTrack.
    tracks.push_back(
        std::static_pointer_cast<rtc_glue::AudioTrack>(stream.runtime()->get_or_create_media_stream_track(track)));
  }
  return tracks;
}

std::vector<std::shared_ptr<rtc_glue::VideoTrack>> get_video_tracks(const rtc_glue::MediaStream& stream) {
  std::vector<std::shared_ptr<rtc_glue::VideoTrack>> tracks;
  for (const auto& track : stream.stream()->GetVideoTracks()) {
    // The same rule for video: the wrapper must be a VideoTrack.
    tracks.push_back(
        std::static_pointer_cast<rtc_glue::VideoTrack>(stream.runtime()->get_or_create_media_stream_track(track)));
  }
  return tracks;
}

}  // namespace quorin::rtc_bridge::media_stream::ffi
