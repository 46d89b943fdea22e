/*
 * Plays audio into nothing, on a timer: Init starts a repeating task on a queue of its own, and
 * each run of pull asks the registered transport for audio while the playing flag is set. Init and
 * StartPlayout may come in either order, but audio flows only after both. Callers and the queue
 * share the flags, the transport pointer and the queue handle under one mutex.
 */
#include "rtc_glue/src/synthetic_audio_device.h"

namespace quorin::rtc_glue {

SyntheticAudioDevice::SyntheticAudioDevice(::webrtc::TaskQueueFactory* task_queue_factory)
    : task_queue_factory_(task_queue_factory) {}

SyntheticAudioDevice::~SyntheticAudioDevice() { Terminate(); }

int32_t SyntheticAudioDevice::ActiveAudioLayer(AudioLayer* audio_layer) const {
  *audio_layer = kDummyAudio;
  return 0;
}

int32_t SyntheticAudioDevice::RegisterAudioCallback(::webrtc::AudioTransport* transport) {
  std::lock_guard lock(lock_);
  audio_transport_ = transport;
  return 0;
}

int32_t SyntheticAudioDevice::Init() {
  std::lock_guard lock(lock_);
  if (initialized_) return 0;
  task_queue_ =
      task_queue_factory_->CreateTaskQueue("SyntheticAudioDevice", ::webrtc::TaskQueueFactory::Priority::NORMAL);
  pull_task_ = ::webrtc::RepeatingTaskHandle::Start(
      task_queue_.get(), [this] { return pull(); }, ::webrtc::TaskQueueBase::DelayPrecision::kLow);
  initialized_ = true;
  return 0;
}

int32_t SyntheticAudioDevice::Terminate() {
  std::unique_lock lock(lock_);
  if (!initialized_) return 0;
  initialized_ = false;
  auto queue = std::move(task_queue_);
  // Released before the queue is deleted: deletion waits for a running pull, and pull needs this
  // lock, so keeping it would deadlock.
  lock.unlock();
  // Deleting the queue ends the loop; a run in progress finishes first.
  queue.reset();
  return 0;
}

bool SyntheticAudioDevice::Initialized() const {
  std::lock_guard lock(lock_);
  return initialized_;
}

int32_t SyntheticAudioDevice::StartPlayout() {
  std::lock_guard lock(lock_);
  playing_ = true;
  return 0;
}

int32_t SyntheticAudioDevice::StopPlayout() {
  std::lock_guard lock(lock_);
  playing_ = false;
  return 0;
}

bool SyntheticAudioDevice::Playing() const {
  std::lock_guard lock(lock_);
  return playing_;
}

int32_t SyntheticAudioDevice::StereoPlayoutIsAvailable(bool* available) const {
  *available = true;
  return 0;
}

int32_t SyntheticAudioDevice::StereoRecording(bool* enabled) const {
  *enabled = true;
  return 0;
}

::webrtc::TimeDelta SyntheticAudioDevice::pull() {
  std::lock_guard lock(lock_);
  // The task keeps polling while playout is off, so StartPlayout takes effect up to about 100 ms
  // later.
  if (!playing_) return ::webrtc::TimeDelta::Millis(100);
  for (int n = 0; n < kPullsPerWake && audio_transport_ != nullptr; ++n) {
    size_t samples_out = 0;
    int64_t elapsed_ms = -1;
    int64_t ntp_ms = -1;
    // Called with the lock held, so once RegisterAudioCallback returns, no pull still uses the
    // previous transport; the transport must not call back into this device from here.
    audio_transport_->NeedMorePlayData(kSamplesPerPull, kBytesPerFrame, kChannels, kSampleRate, play_buffer_.data(),
                                       samples_out, &elapsed_ms, &ntp_ms);
  }
  return ::webrtc::TimeDelta::Millis(10 * kPullsPerWake);
}

}  // namespace quorin::rtc_glue
