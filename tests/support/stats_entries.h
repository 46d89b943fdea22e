#pragma once
// Statistics entries for tests, written as the JSON libwebrtc reports and read by the binding's
// own decoder, so a test's entry is one the program could really receive.
#include <stdexcept>
#include <vector>

#include "base/json.h"

#include "rtc_binding/stats_request.h"

namespace test_support {

inline std::vector<quorin::rtc_binding::RtcStats> stats_entries(const nlohmann::json& entries) {
  auto decoded = quorin::rtc_binding::stats_request::parse_report(entries.dump());
  if (!decoded) throw std::invalid_argument("a test entry the decoder refuses: " + decoded.error().reason);
  return std::move(*decoded);
}

}  // namespace test_support
