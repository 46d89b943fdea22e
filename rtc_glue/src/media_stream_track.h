// Track wrappers: the common track handle and its audio and video kinds.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "api/media_stream_interface.h"
#include "api/scoped_refptr.h"

namespace quorin::rtc_glue {

class RtcRuntime;

class MediaStreamTrack {
 public:
  MediaStreamTrack(std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track);
  virtual ~MediaStreamTrack();
  MediaStreamTrack(const MediaStreamTrack&) = delete;
  MediaStreamTrack& operator=(const MediaStreamTrack&) = delete;

  const rtc::scoped_refptr<webrtc::MediaStreamTrackInterface>& track() const { return track_; }
  const std::shared_ptr<RtcRuntime>& runtime() const { return runtime_; }

 private:
  std::shared_ptr<RtcRuntime> runtime_;
  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track_;
};

class AudioTrack final : public MediaStreamTrack {
 public:
  AudioTrack(std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<webrtc::AudioTrackInterface> track);
  ~AudioTrack() override;

  webrtc::AudioTrackInterface* audio_track() const;
  // Clamps to 0..10 (NaN is 0) and applies it to the track's source on the signaling thread.
  void set_volume(double volume);

 private:
  std::mutex lock_;
  std::vector<std::shared_ptr<webrtc::AudioTrackSinkInterface>> sinks_;
};

class VideoTrack final : public MediaStreamTrack {
 public:
  VideoTrack(std::shared_ptr<RtcRuntime> runtime, rtc::scoped_refptr<webrtc::VideoTrackInterface> track);
};

}  // namespace quorin::rtc_glue
