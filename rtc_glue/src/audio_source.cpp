/*
 * Takes PCM from the program and hands it to the registered sinks, either on the caller's thread
 * or through a buffer that a task queue empties at a steady pace. The constructor picks the mode:
 * a zero queue size leaves queue_samples_ at 0, and capture_frame then delivers directly. In
 * queued mode capture_frame fills buffer_ and pull drains it, while a completion callback held
 * back above the threshold slows the producer down. One mutex guards the buffer, the sink list and
 * the pending callback, and it stays held while sinks and callbacks run, so neither may call back
 * into the source on that thread. The bridge functions at the end validate the settings and
 * forward frames.
 */
#include "rtc_glue/src/audio_source.h"

#include <algorithm>

#include "api/task_queue/default_task_queue_factory.h"
#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_glue {
namespace {

::webrtc::TaskQueueFactory& capture_queue_factory() {
  // One factory serves all queued sources. It is built when the first of them is constructed, and
  // initialisation of a function-local static is thread-safe.
  static const std::unique_ptr<::webrtc::TaskQueueFactory> factory = ::webrtc::CreateDefaultTaskQueueFactory();
  return *factory;
}

}  // namespace

bool supported_audio_source_rate(int64_t sample_rate) {
  // Each rate divides by 100 without remainder: 44100 gives 441 frames per 10 ms, whereas 22050
  // would give 220.5.
  constexpr int64_t rates[] = {8000, 16000, 24000, 32000, 44100, 48000};
  return std::find(std::begin(rates), std::end(rates), sample_rate) != std::end(rates);
}

AudioTrackSource::InternalSource::InternalSource(const cricket::AudioOptions& options, int32_t sample_rate,
                                                 int32_t num_channels, int32_t queue_size_ms)
    : sample_rate_(sample_rate), num_channels_(num_channels), options_(options) {
  // Direct mode needs no buffer, silence or task queue, so they stay empty.
  if (queue_size_ms == 0) return;
  // At 48000 Hz stereo this is 480 * 2 = 960 samples. A 100 ms queue then makes queue_samples_
  // 9600 and reserves room for 19200.
  const int32_t samples_10ms = (sample_rate / 100) * num_channels;
  silence_.assign(static_cast<size_t>(samples_10ms), 0);
  queue_samples_ = samples_10ms * (queue_size_ms / 10);
  notify_threshold_ = queue_samples_;
  buffer_.reserve(static_cast<size_t>(queue_samples_) + static_cast<size_t>(notify_threshold_));
  task_queue_ =
      capture_queue_factory().CreateTaskQueue("AudioSourceCapture", ::webrtc::TaskQueueFactory::Priority::NORMAL);
  // Started last because pull may run on the other thread at once and reads the fields set above.
  pull_task_ = ::webrtc::RepeatingTaskHandle::Start(
      task_queue_.get(), [this] { return pull(); }, ::webrtc::TaskQueueBase::DelayPrecision::kHigh);
}

// The queue has to go before the other members. Left to the default reverse order, buffer_ and
// silence_ would be destroyed while pull could still reach them through `this`.
AudioTrackSource::InternalSource::~InternalSource() {
  // Deleting the queue ends the loop and waits for a run in progress.
  task_queue_.reset();
}

// The pointer is not owned, so a sink must be removed before it is destroyed. Adding it twice
// delivers each frame to it twice, and one RemoveSink drops both entries.
void AudioTrackSource::InternalSource::AddSink(::webrtc::AudioTrackSinkInterface* sink) {
  std::lock_guard lock(lock_);
  sinks_.push_back(sink);
}

void AudioTrackSource::InternalSource::RemoveSink(::webrtc::AudioTrackSinkInterface* sink) {
  std::lock_guard lock(lock_);
  std::erase(sinks_, sink);
}

const cricket::AudioOptions AudioTrackSource::InternalSource::options() const {
  std::lock_guard lock(lock_);
  return options_;
}

// The caller must hold lock_. The 16 is the number of bits per sample, and frames counts samples
// per channel.
void AudioTrackSource::InternalSource::deliver(const int16_t* samples, int32_t sample_rate, size_t channels,
                                               size_t frames) {
  for (auto* sink : sinks_) sink->OnData(samples, 16, sample_rate, channels, frames);
}

// False means that nothing was copied and on_complete will not be called, so the caller may offer
// the frame again. Queued audio goes out with the rate and channel count given at construction;
// the arguments here matter only in direct mode.
bool AudioTrackSource::InternalSource::capture_frame(const int16_t* data, size_t length, uint32_t sample_rate,
                                                     uint32_t num_channels, size_t number_of_frames, void* context,
                                                     RawCompletion on_complete) {
  std::lock_guard lock(lock_);
  if (queue_samples_ == 0) {
    deliver(data, static_cast<int32_t>(sample_rate), num_channels, number_of_frames);
    return true;
  }
  const size_t room = static_cast<size_t>(queue_samples_) + static_cast<size_t>(notify_threshold_) - buffer_.size();
  // There is a single slot for a held callback, so another frame is refused until the previous
  // completion has fired, even when there is room.
  if (room < length || pending_callback_ != nullptr || pending_context_ != nullptr) return false;
  buffer_.insert(buffer_.end(), data, data + length);
  // With a threshold of 9600, growing from 8640 to 9600 samples completes at once, while growing
  // to 10560 holds the callback until a drain brings the level back to 9600.
  if (buffer_.size() <= static_cast<size_t>(notify_threshold_)) {
    on_complete(context);
  } else {
    pending_callback_ = on_complete;
    pending_context_ = context;
  }
  return true;
}

::webrtc::TimeDelta AudioTrackSource::InternalSource::pull() {
  std::lock_guard lock(lock_);
  for (int chunk = 0; chunk < kChunksPerPull; ++chunk) drain_chunk();
  // The returned delay equals the length of audio just delivered, which keeps the drain at
  // real-time pace.
  return ::webrtc::TimeDelta::Millis(10 * kChunksPerPull);
}

void AudioTrackSource::InternalSource::drain_chunk() {
  const size_t chunk = silence_.size();
  const size_t frames = chunk / static_cast<size_t>(num_channels_);
  // Less than a full chunk stays buffered and a chunk of silence goes out instead, so sinks get an
  // unbroken stream.
  if (buffer_.size() >= chunk) {
    deliver(buffer_.data(), sample_rate_, static_cast<size_t>(num_channels_), frames);
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(chunk));
  } else {
    deliver(silence_.data(), sample_rate_, static_cast<size_t>(num_channels_), frames);
  }
  if (pending_callback_ != nullptr && buffer_.size() <= static_cast<size_t>(notify_threshold_)) {
    // Both pending fields are cleared before the callback runs, so it fires once for each held
    // frame.
    const RawCompletion callback = std::exchange(pending_callback_, nullptr);
    callback(std::exchange(pending_context_, nullptr));
  }
}

}  // namespace quorin::rtc_glue

namespace quorin::rtc_bridge {

namespace audio_source::ffi {
// Returns null for refused settings. A queue of 0 is valid and selects direct mode; 25 is refused
// because it is not a whole number of 10 ms chunks.
std::shared_ptr<rtc_glue::AudioTrackSource> new_audio_track_source(bool echo_cancellation, bool noise_suppression,
                                                                   bool auto_gain_control, int32_t sample_rate,
                                                                   int32_t num_channels, int32_t queue_size_ms) {
  // A source that could not cut 10 ms frames is refused here rather than dividing by zero later.
  if (num_channels < 1 || num_channels > rtc_glue::kMaxAudioSourceChannels ||
      !rtc_glue::supported_audio_source_rate(sample_rate) || queue_size_ms < 0 || queue_size_ms % 10 != 0) {
    return nullptr;
  }
  cricket::AudioOptions options;
  options.echo_cancellation = echo_cancellation;
  options.noise_suppression = noise_suppression;
  options.auto_gain_control = auto_gain_control;
  return std::make_shared<rtc_glue::AudioTrackSource>(rtc::make_ref_counted<rtc_glue::AudioTrackSource::InternalSource>(
      options, sample_rate, num_channels, queue_size_ms));
}
}  // namespace audio_source::ffi

namespace audio_track::ffi {
bool capture_frame(rtc_glue::AudioTrackSource& source, const int16_t* data, size_t length, uint32_t sample_rate,
                   uint32_t num_channels, size_t number_of_frames, void* context, rtc_glue::RawCompletion on_complete) {
  return source.source()->capture_frame(data, length, sample_rate, num_channels, number_of_frames, context,
                                        on_complete);
}
}  // namespace audio_track::ffi

}  // namespace quorin::rtc_bridge
