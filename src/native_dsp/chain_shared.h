// The control block between a microphone chain (session thread), its capture post-processor
// (audio thread) and its DeepFilterNet build threads. Each group sits behind its own lock; the
// audio thread only ever try-locks and passes a frame through when a lock is taken.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/denoise/rnnoise.h"
#include "rtc_binding/audio_path.h"
#include "src/native_dsp/deepfilter.h"

namespace quorin::native_dsp {

using rtc_binding::ProbeHandle;
using rtc_binding::ProcessingWitness;

// What the chain asks of the post-processor.
struct ChainRequest {
  bool gain_found = false;
  double gain_db = 0.0;
  std::uint64_t gain_generation = 0;
  double boost = 1.0;
  double gate_threshold_db = -45.0;
  std::uint8_t denoise = 0, deepfilter_wanted = 0, gate_on = 0, valid = 0;
  std::uint64_t sequence = 0, request_id = 0, device_generation = 0, rnnoise_generation = 0, deepfilter_generation = 0;
  std::uint32_t bits = 0;
  std::uint8_t native_owned = 0, native_agc = 0;
};

// The post-processor's last published status.
struct PostStatus {
  ChainRequest request;
  std::optional<ProcessingWitness> witness;
  std::uint64_t frame_count = 0;
  double level = 0.0;
  double own_gain_db = 0.0;
  bool valid = false, own_gain_valid = false, own_gain_learned = false;
};

enum FailureCode : std::uint32_t { kFailureNone = 0, kConfigUnstable = 1, kGenerationExhausted = 3 };

struct ChainShared {
  // A
  std::mutex status_lock;
  PostStatus status;
  // B
  std::mutex build_lock;
  std::optional<std::string> build_error;
  std::unique_ptr<DeepFilterEngine> built_engine, retired_engine;
  std::uint64_t build_generation = 0;
  bool build_finished = false;
  // C
  std::mutex rnnoise_lock;
  std::unique_ptr<quorin::denoise::RnnoiseState> fresh_rnnoise, retired_rnnoise;
  std::uint64_t rnnoise_generation = 0;
  // D
  std::mutex gain_lock;
  bool gain_found = false;
  double gain_db = 0.0;
  std::uint64_t gain_generation = 0;
  // E
  std::mutex request_lock;
  ChainRequest request;

  std::atomic<std::uint64_t> status_frames{0};

  // Set once by bind_probe; readers check probe_bound first.
  std::atomic<bool> probe_bound{false};
  ProbeHandle probe;

  std::atomic<std::uint64_t> peak_in{0}, peak_out{0}, level{0};  // f64 bit patterns
  std::atomic<std::uint64_t> frames{0}, gaps{0}, wrong_rate_frames{0}, failed_engine_generation{0};
  std::atomic<std::uint32_t> last_rate{0}, last_wrong_rate{0}, failure_code{kFailureNone};
  std::atomic<bool> capture_on{true}, capture_silenced{false}, silent{false}, processing_active{false};
  std::atomic<bool> failed{false}, rnnoise_swap_pending{false}, deepfilter_running{false}, switching{false};

  const ProbeHandle* bound_probe() const { return probe_bound.load(std::memory_order_acquire) ? &probe : nullptr; }
  void fail(std::uint32_t code = kFailureNone) {
    if (code != kFailureNone) failure_code.store(code);
    failed.store(true);
  }
};

// Raises a peak to value when larger (non-negative f64 compared as bit patterns).
void raise_peak(std::atomic<std::uint64_t>& peak, double value);
double load_f64(const std::atomic<std::uint64_t>& bits);
void store_f64(std::atomic<std::uint64_t>& bits, double value);

}  // namespace quorin::native_dsp
