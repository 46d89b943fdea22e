#pragma once
// One capture run's statistics: counters the loop and the delivery fill, the optional timing audit
// of eleven stages, bounded latency samples, and how the run ended.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/clock.h"
#include "records/screen_share.h"

namespace quorin::screen_capture {

enum class Stage : std::uint8_t {
  tryGetNextFrame,
  retrySleep,
  surfaceScaleCopy,
  scaleBlt,
  encoderSubmit,
  mapRead,
  packUnmap,
  acquireToCallback,
  deliveryCallback,
  bridgeCopy,
  bridgeSend,
};
inline constexpr std::size_t kStages = 11;

struct AuditStage {
  std::atomic<std::uint64_t> count{0};
  std::atomic<std::uint64_t> sum_ns{0};
  std::atomic<std::uint64_t> max_ns{0};
};

struct CaptureFailure {
  std::string code;  // "capture-failed", "source-closed" or "frame-conversion"
  std::string message;
};

struct LatencySample {
  std::uint64_t wall_ms = 0;
  double since_previous_ms = 0;
  bool has_frame_time = false;
  std::uint64_t frame_time_us = 0;
};

struct CaptureStats {
  explicit CaptureStats(bool audit_on) : audit(audit_on) {}

  std::mutex latency_lock;
  std::optional<capture::clock::Instant> last_sample_at;
  std::vector<LatencySample> samples;
  std::mutex failure_lock;
  std::optional<CaptureFailure> last_failure;
  std::atomic<std::uint64_t> delivered{0};
  std::atomic<std::uint64_t> pool_recreations{0};
  std::atomic<std::uint64_t> downscaled{0};
  std::atomic<std::uint64_t> downscale_path{0};  // 0 none, 1 exact, 2 mips
  std::atomic<std::uint64_t> side_ceiling{0};
  std::atomic<std::uint64_t> skipped_by_pacing{0};
  std::atomic<std::int64_t> gpu_queue{0};
  std::atomic<std::uint64_t> gpu_failures{0};
  std::atomic<std::uint64_t> rebuilds{0};
  std::atomic<std::uint64_t> output_size{0};  // width high, height low
  std::atomic<std::uint64_t> encoder_dropped{0};
  std::array<AuditStage, kStages> stages;
  const bool audit;
};

inline constexpr std::size_t kLatencySamples = 4096;

// Times one stage while it lives; inert with the audit off.
class StageTimer {
 public:
  StageTimer(CaptureStats& stats, Stage stage);
  ~StageTimer();
  StageTimer(const StageTimer&) = delete;
  StageTimer& operator=(const StageTimer&) = delete;

 private:
  AuditStage* stage_ = nullptr;
  capture::clock::Instant start_{};
};

void record_latency(CaptureStats& stats, bool has_frame_time, std::uint64_t frame_time_us);
void record_failure(CaptureStats& stats, const std::string& text);
std::optional<CaptureFailure> last_failure(CaptureStats& stats);
std::optional<records::AuditTiming> audit_timing_report(const CaptureStats& stats);

// Whether QUORIN_CAPTURE_AUDIT_TIMING asks for the audit: exactly "1".
bool audit_requested();

}  // namespace quorin::screen_capture
