// The process-wide audio-path controls for native code, and the runtime's lifetime probe: playout
// gain, zeroed capture, the capture post-processor, the taps, the loopback reference, the active
// runtime and the processing request.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "rtc_binding/records/audio_path.h"

namespace quorin::rtc_binding::native {

// Called on the capture thread for every processed frame: the witness, then the frame in mono.
// A processor that throws is not called again.
class CapturePostProcessor {
 public:
  virtual ~CapturePostProcessor() = default;
  virtual void observe_witness(const ProcessingWitness& witness) = 0;
  virtual void process(std::span<float> samples, uint32_t sample_rate) = 0;
};

namespace audio_track {
void set_playout_gain(float gain);
void set_capture_output_zeroed(bool zeroed);
void set_capture_post_processor(std::unique_ptr<CapturePostProcessor> processor);
void clear_capture_post_processor();
TapFrame pop_tap_frame(bool render, std::span<float> out);
AudioPathStats audio_path_stats();
AudioPathCounters audio_path_counters();
void push_loopback_reference(std::span<const uint8_t> bytes);
bool set_active_audio_processing(bool reference_mode, bool taps_enabled, uint32_t render_delay_ms, ProbeToken probe);
bool submit_processing_request(uint32_t bits, uint64_t generation, ProbeToken probe);
}  // namespace audio_track

namespace runtime {
// Present once a factory's platform audio device was acquired, while its probe lives.
std::optional<ProbeHandle> current_lifetime_probe();
ProbeToken probe_as_ptr(const ProbeHandle& probe);
bool probe_destroyed(const ProbeHandle& probe);
uint64_t probe_audio_processing_id(const ProbeHandle& probe);
bool probe_capture_stop_unconfirmed(const ProbeHandle& probe);
}  // namespace runtime

}  // namespace quorin::rtc_binding::native
