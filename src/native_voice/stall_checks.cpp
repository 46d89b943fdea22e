#include "src/native_voice/stall_checks.h"

#include <algorithm>

namespace quorin::native_voice {

bool outbound_stalled(const OutboundCounters& previous, const OutboundCounters& fresh, bool transmitting) {
  if (!transmitting || fresh.empty()) return false;
  for (const auto& [ssrc, sent] : fresh) {
    const auto before = previous.find(ssrc);
    if (before == previous.end() ? sent != 0 : sent > before->second) return false;
  }
  return true;
}

bool inbound_stalled(const InboundCounters& previous, const InboundCounters& fresh, bool checking) {
  if (!checking) return false;
  bool matched = false;
  std::uint64_t received_growth = 0, played_growth = 0;
  for (const auto& [ssrc, counters] : fresh) {
    const auto before = previous.find(ssrc);
    if (before == previous.end()) continue;
    matched = true;
    if (counters.first >= before->second.first) received_growth += counters.first - before->second.first;
    if (counters.second >= before->second.second) played_growth += counters.second - before->second.second;
  }
  return matched && received_growth > 0 && played_growth == 0;
}

std::string public_failure_text(std::string_view detail) {
  if (detail.starts_with(context_connection)) return connection_failed;
  if (detail.starts_with(context_audio_device)) return audio_device_failed;
  return operation_failed;
}

}  // namespace quorin::native_voice
