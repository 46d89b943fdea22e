// The strict decoder of libwebrtc's statistics report: one value outside the tables fails it whole.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "rtc_binding/native/stats_records.h"

namespace quorin::rtc_binding::native::stats_request {

// Why a report was refused; the request drops it, tests and the fuzz target read it.
struct DecodeFailure {
  std::string reason;
};

std::expected<std::vector<RtcStats>, DecodeFailure> parse_report(std::string_view text);

}  // namespace quorin::rtc_binding::native::stats_request
