#include "src/native_share/summary.h"

#include <fmt/format.h>

namespace quorin::native_share {

std::string viewer_ceiling_log(const ShareSummary& s) {
  const double rate = static_cast<double>(s.frames) / static_cast<double>(s.seconds == 0 ? 1 : s.seconds);
  const std::string ceiling =
      s.lowest_ceiling == 0 ? std::string("потолок зрителя не держал")
                            : fmt::format("потолок зрителя держал, наименьший {} кбит/с", s.lowest_ceiling / 1000);
  const char* priority = s.gpu_class == 5 ? "реального времени" : s.gpu_class == 4 ? "высокая" : "обычная";
  return fmt::format(
      "[показ·итог] {} с · {}×{} · захват {:.1f} к/с ({} кадров) · кодер пропустил {} · мимо частоты {} · опорных {} "
      "(просьб {}) · цель {} кбит/с (наименьшая {}) · {} · очередь видеокарты {} · сбоев видеокарты {} · пересборок {}",
      s.seconds, s.width, s.height, rate, s.frames, s.encoder_skipped, s.rate_dropped, s.keyframes, s.keyframe_requests,
      s.target_bitrate / 1000, s.lowest_target / 1000, ceiling, priority, s.gpu_failures, s.rebuilds);
}

rtc_binding::OutboundRtpStats stats_video(const std::vector<rtc_binding::RtcStats>& publisher_entries) {
  for (const auto& entry : publisher_entries) {
    const auto* outbound = std::get_if<rtc_binding::OutboundRtpStats>(&entry);
    if (outbound && outbound->stream.kind == "video") return *outbound;
  }
  rtc_binding::OutboundRtpStats zero;
  zero.stream.kind = "video";
  return zero;
}

}  // namespace quorin::native_share
