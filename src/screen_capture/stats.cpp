#include "src/screen_capture/stats.h"

#include <cstdlib>
#include <string_view>

namespace quorin::screen_capture {

StageTimer::StageTimer(CaptureStats& stats, Stage stage) {
  if (!stats.audit) return;
  stage_ = &stats.stages[static_cast<std::size_t>(stage)];
  start_ = capture::clock::now();
}

StageTimer::~StageTimer() {
  if (!stage_) return;
  const auto elapsed = capture::clock::now() - start_;
  const auto ns = static_cast<std::uint64_t>(
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
  stage_->sum_ns.fetch_add(ns);
  std::uint64_t seen = stage_->max_ns.load();
  while (ns > seen && !stage_->max_ns.compare_exchange_weak(seen, ns)) {
  }
  stage_->count.fetch_add(1);
}

void record_latency(CaptureStats& stats, bool has_frame_time, std::uint64_t frame_time_us) {
  if (!stats.audit) return;
  std::lock_guard lock(stats.latency_lock);
  const auto now = capture::clock::now();
  if (stats.last_sample_at && stats.samples.size() < kLatencySamples) {
    const double since = std::chrono::duration<double, std::milli>(now - *stats.last_sample_at).count();
    stats.samples.push_back({capture::clock::wall_us() / 1000, since, has_frame_time, frame_time_us});
  }
  stats.last_sample_at = now;
}

void record_failure(CaptureStats& stats, const std::string& text) {
  std::string code = "capture-failed";
  if (text.starts_with("повторный отказ преобразования кадра")) {
    code = "frame-conversion";
  } else if (text.starts_with("источник закрыт")) {
    code = "source-closed";
  }
  std::lock_guard lock(stats.failure_lock);
  stats.last_failure = CaptureFailure{std::move(code), text};
}

std::optional<CaptureFailure> last_failure(CaptureStats& stats) {
  std::lock_guard lock(stats.failure_lock);
  return stats.last_failure;
}

std::optional<records::AuditTiming> audit_timing_report(const CaptureStats& stats) {
  if (!stats.audit) return std::nullopt;
  auto of = [&](Stage stage) {
    const auto& s = stats.stages[static_cast<std::size_t>(stage)];
    return records::StageTiming{s.count.load(), s.max_ns.load(), s.sum_ns.load()};
  };
  records::AuditTiming report;
  report.acquireToCallback = of(Stage::acquireToCallback);
  report.bridgeCopy = of(Stage::bridgeCopy);
  report.bridgeSend = of(Stage::bridgeSend);
  report.deliveryCallback = of(Stage::deliveryCallback);
  report.encoderSubmit = of(Stage::encoderSubmit);
  report.mapRead = of(Stage::mapRead);
  report.packUnmap = of(Stage::packUnmap);
  report.retrySleep = of(Stage::retrySleep);
  report.scaleBlt = of(Stage::scaleBlt);
  report.surfaceScaleCopy = of(Stage::surfaceScaleCopy);
  report.tryGetNextFrame = of(Stage::tryGetNextFrame);
  return report;
}

bool audit_requested() {
  const char* value = std::getenv("QUORIN_CAPTURE_AUDIT_TIMING");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace quorin::screen_capture
