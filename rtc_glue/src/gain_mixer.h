// The playout mixer: libwebrtc's mix, then the playout gain ramped over one frame under a soft
// limit, and a watch on whether playout carries sound (which the echo path reports per frame).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "api/audio/audio_mixer.h"
#include "api/scoped_refptr.h"
#include "rtc_glue/src/records.h"

namespace quorin::rtc_glue {

class AudioPath;

// Written by the playout thread, read by the capture thread.
class RenderActivity {
 public:
  explicit RenderActivity(std::shared_ptr<RuntimeLifetimeProbe> probe) : probe_(std::move(probe)) {}
  const RuntimeLifetimeProbe* probe() const { return probe_.get(); }
  bool active() const { return active_.load(std::memory_order_relaxed); }
  // On with the first 10 ms window at -50 dBFS or louder, off after 31 quieter ones.
  void update(const webrtc::AudioFrame& frame);

 private:
  std::shared_ptr<RuntimeLifetimeProbe> probe_;
  std::atomic<bool> active_{false};
  int32_t rate_hz_ = 0;
  uint64_t window_frames_ = 0;
  uint64_t frames_in_window_ = 0;
  double energy_sum_ = 0;
  uint32_t silent_windows_ = 0;
};

class GainMixer : public webrtc::AudioMixer {
 public:
  GainMixer(rtc::scoped_refptr<webrtc::AudioMixer> mixer, std::shared_ptr<RenderActivity> render_activity,
            const AudioPath& path);
  bool AddSource(Source* source) override { return mixer_->AddSource(source); }
  void RemoveSource(Source* source) override { mixer_->RemoveSource(source); }
  void Mix(size_t channels, webrtc::AudioFrame* frame) override;

 private:
  rtc::scoped_refptr<webrtc::AudioMixer> mixer_;
  std::shared_ptr<RenderActivity> render_activity_;
  const AudioPath& path_;
  float last_gain_ = 1.0f;
};

}  // namespace quorin::rtc_glue
