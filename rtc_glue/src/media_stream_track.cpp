/*
 * Implements the track wrappers and the functions the binding layer calls on them. Each wrapper
 * shares ownership of the runtime and of its libwebrtc track, and the audio and video kinds differ
 * from the base mainly in the track type their constructors accept. That restriction is what the
 * unchecked downcasts rely on.
 */
#include "rtc_glue/src/media_stream_track.h"

#include <algorithm>
#include <cmath>

#include "rtc_glue/src/ffi.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_glue {

MediaStreamTrack::MediaStreamTrack(std::shared_ptr<RtcRuntime> runtime,
                                   rtc::scoped_refptr<::webrtc::MediaStreamTrackInterface> track)
    : runtime_(std::move(runtime)), track_(std::move(track)) {}

MediaStreamTrack::~MediaStreamTrack() {
  // The track goes first, while this wrapper still keeps the runtime alive; member order alone
  // would release them the same way, but this states it.
  track_ = nullptr;
  runtime_.reset();
}

AudioTrack::AudioTrack(std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<::webrtc::AudioTrackInterface> track)
    : MediaStreamTrack(std::move(runtime), std::move(track)) {}

AudioTrack::~AudioTrack() {
  std::lock_guard lock(lock_);
  // Runs before the base destructor, so the track still exists. Sinks are unregistered before
  // their owners are released, or the track would be left with dangling pointers.
  for (const auto& sink : sinks_) audio_track()->RemoveSink(sink.get());
  sinks_.clear();
}

::webrtc::AudioTrackInterface* AudioTrack::audio_track() const {
  // Valid because the constructor takes only an AudioTrackInterface.
  return static_cast<::webrtc::AudioTrackInterface*>(track().get());
}

void AudioTrack::set_volume(double volume) {
  // NaN is caught first because std::clamp would hand it back unchanged. Otherwise -1 becomes 0
  // and 12 becomes 10.
  const double clamped = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 10.0);
  ::webrtc::AudioSourceInterface* source = audio_track()->GetSource();
  if (source == nullptr) return;
  // The call waits for the lambda to finish, so capturing locals by reference is sound.
  runtime()->signaling_thread()->BlockingCall([&] { source->SetVolume(clamped); });
}

VideoTrack::VideoTrack(std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<::webrtc::VideoTrackInterface> track)
    : MediaStreamTrack(std::move(runtime), std::move(track)) {}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge {

namespace media_stream_track::ffi {
std::string id(const rtc_glue::MediaStreamTrack& track) { return rtc_glue::utf8_lossy(track.track()->id()); }
std::string kind(const rtc_glue::MediaStreamTrack& track) { return track.track()->kind(); }
bool enabled(const rtc_glue::MediaStreamTrack& track) { return track.track()->enabled(); }
bool set_enabled(rtc_glue::MediaStreamTrack& track, bool enabled) { return track.track()->set_enabled(enabled); }
int32_t state(const rtc_glue::MediaStreamTrack& track) { return static_cast<int32_t>(track.track()->state()); }
// Compares the libwebrtc tracks, so two wrappers of one track are equal; two wrappers without a
// track are not.
bool same_track(const rtc_glue::MediaStreamTrack& track, const rtc_glue::MediaStreamTrack& other) {
  return track.track() != nullptr && track.track() == other.track();
}
// The cast is unchecked: the caller must have made sure, by kind() for example, that this is an
// audio track.
std::shared_ptr<rtc_glue::AudioTrack> media_to_audio_track(std::shared_ptr<rtc_glue::MediaStreamTrack> track) {
  return std::static_pointer_cast<rtc_glue::AudioTrack>(std::move(track));
}
// Likewise only for a track known to be video.
std::shared_ptr<rtc_glue::VideoTrack> media_to_video_track(std::shared_ptr<rtc_glue::MediaStreamTrack> track) {
  return std::static_pointer_cast<rtc_glue::VideoTrack>(std::move(track));
}
std::shared_ptr<rtc_glue::MediaStreamTrack> audio_track_to_media(std::shared_ptr<rtc_glue::AudioTrack> track) {
  return track;
}
std::shared_ptr<rtc_glue::MediaStreamTrack> video_track_to_media(std::shared_ptr<rtc_glue::VideoTrack> track) {
  return track;
}
}  // namespace media_stream_track::ffi

namespace audio_track::ffi {
void set_volume(rtc_glue::AudioTrack& track, double volume) { track.set_volume(volume); }
}  // namespace audio_track::ffi

}  // namespace quorin::rtc_bridge
