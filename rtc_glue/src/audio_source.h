// The self-fed audio source: PCM pushed by the program, handed to libwebrtc's send paths either at
// once (direct mode) or from a queue drained by its own task queue in 10 ms chunks, two chunks
// every 20 ms: the encoder packs 20 ms a packet, so waking once per packet costs nothing in delay.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "api/media_stream_interface.h"
#include "api/notifier.h"
#include "api/scoped_refptr.h"
#include "api/task_queue/task_queue_base.h"
#include "rtc_base/task_utils/repeating_task.h"
#include "rtc_glue/src/callbacks.h"

namespace quorin::rtc_glue {

class AudioTrackSource {
 public:
  class InternalSource : public webrtc::Notifier<webrtc::AudioSourceInterface> {
   public:
    InternalSource(const cricket::AudioOptions& options, int32_t sample_rate, int32_t num_channels,
                   int32_t queue_size_ms);
    ~InternalSource() override;

    SourceState state() const override { return kLive; }
    bool remote() const override { return false; }
    void AddSink(webrtc::AudioTrackSinkInterface* sink) override;
    void RemoveSink(webrtc::AudioTrackSinkInterface* sink) override;
    const cricket::AudioOptions options() const override;

    bool capture_frame(const int16_t* data, size_t length, uint32_t sample_rate, uint32_t num_channels,
                       size_t number_of_frames, void* context, RawCompletion on_complete);

    // The drain wakes once per this many 10 ms chunks.
    static constexpr int kChunksPerPull = 2;

   private:
    webrtc::TimeDelta pull();
    void drain_chunk();
    void deliver(const int16_t* samples, int32_t sample_rate, size_t channels, size_t frames);

    mutable std::mutex lock_;
    std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter> task_queue_;
    webrtc::RepeatingTaskHandle pull_task_;
    std::vector<webrtc::AudioTrackSinkInterface*> sinks_;
    std::vector<int16_t> buffer_;
    void* pending_context_ = nullptr;
    RawCompletion pending_callback_ = nullptr;
    std::vector<int16_t> silence_;
    int32_t sample_rate_;
    int32_t num_channels_;
    int32_t queue_samples_ = 0;
    int32_t notify_threshold_ = 0;
    cricket::AudioOptions options_;
  };

  explicit AudioTrackSource(rtc::scoped_refptr<InternalSource> source) : source_(std::move(source)) {}
  const rtc::scoped_refptr<InternalSource>& source() const { return source_; }

 private:
  rtc::scoped_refptr<InternalSource> source_;
};

// Rates the send path takes without truncating a 10 ms frame.
bool supported_audio_source_rate(int64_t sample_rate);
constexpr int64_t kMaxAudioSourceChannels = 8;

}  // namespace quorin::rtc_glue
