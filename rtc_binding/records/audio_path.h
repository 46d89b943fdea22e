// The audio path's records, one set for the interface and the glue under it: what a processed
// capture frame was processed under, tap frames, the path's statistics and counters, and the
// runtime's lifetime probe.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace quorin::rtc_binding {

// What a processed capture frame was processed under: the request, the configuration sequence
// (odd while a configuration was being applied), the runtime and instance, and the frame number.
struct ProcessingWitness {
  uint64_t request_generation = 0;
  uint32_t request_bits = 0;
  uint64_t config_sequence = 0;
  uint64_t runtime_probe = 0;
  uint64_t instance_id = 0;
  uint64_t frame_sequence = 0;
  bool config_stable = false;
  bool render_active = false;
};

// One frame popped from a tap queue; all zero when the queue was empty.
struct TapFrame {
  uint32_t samples = 0;
  int32_t sample_rate_hz = 0;
  uint32_t reference_switches = 0;
  int64_t timestamp_ns = 0;
};

struct AudioPathStats {
  uint8_t substitution_mode = 0;
  uint32_t reference_switches = 0;
  uint64_t loopback_pairs_pushed = 0;
  uint64_t substituted_frames = 0;
  uint64_t passthrough_frames = 0;
  uint64_t underrun_frames = 0;
  uint64_t resyncs = 0;
  uint64_t fallbacks = 0;
  uint32_t min_lead_frames = 0;
  uint32_t max_lead_frames = 0;
  uint64_t tap_overflows = 0;
  uint32_t capture_delay_frames = 0;
  int32_t aec_delay_ms = 0;
  double echo_return_loss_enhancement = 0;
  double echo_return_loss = 0;
};

struct AudioPathCounters {
  uint64_t capture_frames = 0;
  uint64_t processing_ns = 0;
  uint64_t post_processing_ns = 0;
  uint64_t processing_ns_max = 0;
  uint64_t post_processing_ns_max = 0;
  int32_t capture_rate_hz = 0;
  int32_t processing_rate_hz = 0;
};

// Outlives the media runtime that made it: tells a runtime's users whether it is gone, which
// processing instance it runs and whether its capture stop went unconfirmed.
struct RuntimeLifetimeProbe {
  std::atomic<bool> destroyed{false};
  std::atomic<uint64_t> processing_instance{0};
  std::atomic<bool> capture_stop_unconfirmed{false};
};

using ProbeHandle = std::shared_ptr<RuntimeLifetimeProbe>;
// A probe's address: the runtime's identity for the audio-path controls.
using ProbeToken = const RuntimeLifetimeProbe*;

}  // namespace quorin::rtc_binding
