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

nlohmann::json stats_video(const nlohmann::json& publisher_entries) {
  if (publisher_entries.is_array()) {
    for (const auto& entry : publisher_entries) {
      if (entry.is_object() && entry.value("type", "") == "outbound-rtp" && entry.value("kind", "") == "video") {
        return entry;
      }
    }
  }
  return {{"type", "outbound-rtp"}, {"kind", "video"}, {"bytesSent", 0},  {"packetsSent", 0},
          {"framesEncoded", 0},     {"framesSent", 0}, {"frameWidth", 0}, {"frameHeight", 0}};
}

}  // namespace quorin::native_share
