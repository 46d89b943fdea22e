// The process-wide audio-path controls shared by the native audio code and the audio-processing
// module: playout gain, zeroed capture, the capture post-processor slot, the active runtime with its
// switches, the processing request, the two tap queues, the loopback reference ring and the
// statistics. The audio threads only read atomics, try-lock the slot and use the lock-free rings.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "modules/audio_processing/include/audio_processing_statistics.h"
#include "rtc_glue/src/callbacks.h"
#include "rtc_glue/src/records.h"
#include "rtc_glue/src/webrtc.h"

namespace quorin::rtc_glue {

// Bit 0 echo cancellation, bit 1 noise suppression, bits 2-3 automatic gain (01 built-in,
// 11 done by the capture post-processor, 10 never accepted).
struct ProcessingRequest {
  uint32_t bits = 7;
  uint64_t generation = 0;
  std::shared_ptr<RuntimeLifetimeProbe> owner;
};

// An audio-processing instance as the controls see it: it belongs to one runtime, re-applies the
// current request on demand and reports libwebrtc's statistics.
class RegisteredProcessing {
 public:
  virtual const RuntimeLifetimeProbe* runtime_probe() const = 0;
  virtual void reapply_request() = 0;
  virtual webrtc::AudioProcessingStats statistics() = 0;

 protected:
  ~RegisteredProcessing() = default;
};

// The box around the capture post-processor: the witness first, then the samples in place. Once
// the processor has failed it is never called again.
class CapturePostProcessorWrapper {
 public:
  explicit CapturePostProcessorWrapper(CapturePostProcessorBox box) : box_(std::move(box)) {}
  void process_with_witness(float* samples, size_t count, int32_t sample_rate, const ProcessingWitness& witness);
  bool disabled() const { return disabled_; }

 private:
  CapturePostProcessorBox box_;
  bool disabled_ = false;
};

constexpr size_t kTapSlots = 64;
constexpr size_t kTapSlotSamples = 480;

// One producer (an audio thread), one consumer (the echo reference worker), no lock.
class TapQueue {
 public:
  // Mixes an interleaved frame of 1 to 480 frames to mono in -1..1; a full queue drops it.
  void push(const int16_t* interleaved, size_t frames, size_t channels, int32_t sample_rate,
            uint32_t reference_switches);
  TapFrame pop(float* buffer, size_t length);
  uint64_t overflows() const { return overflows_.load(std::memory_order_relaxed); }

 private:
  struct Slot {
    int64_t timestamp_ns = 0;
    int32_t sample_rate_hz = 0;
    uint32_t frames = 0;
    uint32_t reference_switches = 0;
    std::array<float, kTapSlotSamples> samples{};
  };
  std::array<Slot, kTapSlots> slots_{};
  std::atomic<uint64_t> write_index_{0};
  std::atomic<uint64_t> read_index_{0};
  std::atomic<uint64_t> overflows_{0};
};

constexpr size_t kLoopbackRingPairs = 9600;
constexpr size_t kLoopbackPushMaxPairs = 4800;

// Stereo float pairs of the system output; the loopback thread writes, the playout thread reads.
struct LoopbackReferenceRing {
  std::array<float, 2 * kLoopbackRingPairs> pairs{};
  std::atomic<uint64_t> write_total{0};
  std::atomic<int64_t> last_feed_ns{0};
  uint64_t read_cursor = 0;
  std::atomic<uint64_t> pairs_pushed{0};
};

constexpr uint32_t kNoLead = UINT32_MAX;

// Written by the render path while it substitutes the reference.
struct SubstitutionStats {
  std::atomic<uint8_t> mode{0};
  std::atomic<uint32_t> reference_switches{0};
  std::atomic<uint32_t> min_lead_frames{kNoLead};
  std::atomic<uint32_t> max_lead_frames{0};
  std::atomic<uint64_t> substituted_frames{0};
  std::atomic<uint64_t> passthrough_frames{0};
  std::atomic<uint64_t> underrun_frames{0};
  std::atomic<uint64_t> resyncs{0};
  std::atomic<uint64_t> fallbacks{0};
  std::atomic<uint32_t> capture_delay_frames{0};

  // The playout thread is the only writer of the extremes.
  void note_lead(uint64_t lead);
};

constexpr uint32_t kMaxCaptureDelayMs = 170;

class AudioPath {
 public:
  AudioPath();
  AudioPath(const AudioPath&) = delete;
  AudioPath& operator=(const AudioPath&) = delete;

  // The one instance the bridged controls and the module use.
  static AudioPath& process();

  void set_playout_gain(float gain);
  float playout_gain() const { return playout_gain_.load(std::memory_order_relaxed); }
  void set_capture_output_zeroed(bool zeroed) { capture_output_zeroed_.store(zeroed); }
  bool capture_output_zeroed() const { return capture_output_zeroed_.load(); }

  void set_capture_post_processor(CapturePostProcessorWrapper wrapper);
  void clear_capture_post_processor();
  // Capture thread: runs the installed processor unless the slot is busy or empty.
  bool run_post_processor(float* mono, size_t count, int32_t sample_rate, const ProcessingWitness& witness);

  bool set_active_audio_processing(bool substitute_reference, bool tap_frames, uint32_t capture_delay_ms,
                                   const RuntimeLifetimeProbe* probe);
  bool substitute_reference() const { return substitute_reference_.load(); }
  bool tap_frames() const { return tap_frames_.load(); }
  uint32_t capture_delay_ms() const { return capture_delay_ms_.load(); }
  const RuntimeLifetimeProbe* active_probe() const { return active_probe_.load(); }

  bool submit_processing_request(uint32_t bits, uint64_t generation, const RuntimeLifetimeProbe* probe);
  std::shared_ptr<const ProcessingRequest> current_request() const { return current_request_.load(); }
  // The request an instance of the given runtime runs under: another runtime's request gives way
  // to the default one.
  std::shared_ptr<const ProcessingRequest> effective_request(const RuntimeLifetimeProbe* own) const;

  // Registration holds the audio-path lock while the instance applies the current request.
  void add_instance(RegisteredProcessing* instance);
  void remove_instance(RegisteredProcessing* instance);

  void push_loopback_reference(const uint8_t* bytes, size_t length);
  LoopbackReferenceRing& loopback_ring() { return loopback_ring_; }

  TapQueue& capture_tap() { return capture_tap_; }
  TapQueue& render_tap() { return render_tap_; }
  TapFrame pop_tap_frame(bool render, float* buffer, size_t length);

  SubstitutionStats& substitution() { return substitution_; }
  AudioPathStats audio_path_stats();

  void record_capture_timing(uint64_t processing_ns, uint64_t post_processing_ns, int32_t capture_rate_hz,
                             int32_t processing_rate_hz);
  AudioPathCounters audio_path_counters();

  uint64_t next_instance_id();

 private:
  std::atomic<float> playout_gain_{1.0f};
  std::atomic<bool> capture_output_zeroed_{false};
  std::atomic<bool> substitute_reference_{false};
  std::atomic<bool> tap_frames_{false};
  std::atomic<uint32_t> capture_delay_ms_{0};
  std::atomic<const RuntimeLifetimeProbe*> active_probe_{nullptr};

  std::mutex post_processor_lock_;
  std::optional<CapturePostProcessorWrapper> post_processor_slot_;

  std::mutex audio_path_lock_;
  std::atomic<std::shared_ptr<const ProcessingRequest>> current_request_;
  std::vector<RegisteredProcessing*> instance_registry_;
  std::atomic<uint64_t> next_instance_id_{1};

  TapQueue capture_tap_;
  TapQueue render_tap_;
  LoopbackReferenceRing loopback_ring_;
  SubstitutionStats substitution_;

  std::atomic<uint64_t> capture_frames_{0};
  std::atomic<uint64_t> processing_ns_{0};
  std::atomic<uint64_t> post_processing_ns_{0};
  std::atomic<uint64_t> processing_ns_max_{0};
  std::atomic<uint64_t> post_processing_ns_max_{0};
  std::atomic<int32_t> capture_rate_hz_{0};
  std::atomic<int32_t> processing_rate_hz_{0};
};

int64_t steady_now_ns();

}  // namespace quorin::rtc_glue
