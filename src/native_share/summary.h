#pragma once
// The line a share leaves in the log when it ends, and the outbound video entry of the share
// leg's statistics.
#include <cstdint>
#include <string>

#include <vector>

#include "rtc_binding/stats_request.h"

namespace quorin::native_share {

struct ShareSummary {
  std::uint64_t seconds = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t frames = 0;
  std::uint64_t encoder_skipped = 0;
  std::uint64_t rate_dropped = 0;
  std::uint64_t keyframes = 0;
  std::uint64_t keyframe_requests = 0;
  std::uint64_t target_bitrate = 0;
  std::uint64_t lowest_target = 0;
  std::uint64_t lowest_ceiling = 0;  // 0: the viewers' ceiling never held
  std::int64_t gpu_class = 0;        // 5 realtime, 4 high, else normal
  std::uint64_t gpu_failures = 0;
  std::uint64_t rebuilds = 0;
};

std::string viewer_ceiling_log(const ShareSummary& summary);

// The first outbound RTP record of kind "video" among the publisher's entries, or one with every
// counter zero (and no id, which every reported entry has).
rtc_binding::OutboundRtpStats stats_video(const std::vector<rtc_binding::RtcStats>& publisher_entries);

}  // namespace quorin::native_share
