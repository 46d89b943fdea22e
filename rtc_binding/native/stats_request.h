// Statistics requests: at most 8 in flight in the whole process, each answered once with the
// report decoded into typed records, or with "get_stats busy", "report rejected" or "cancelled".
#pragma once

#include <atomic>
#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rtc_binding/native/core.h"
#include "rtc_binding/native/peer_connection.h"
#include "rtc_binding/native/rtp_sender.h"
#include "rtc_binding/native/stats_decoder.h"
#include "rtc_binding/native/stats_records.h"

namespace quorin::rtc_binding::native {

using StatsResult = std::expected<std::vector<RtcStats>, RtcError>;
using PendingStats = Pending<std::vector<RtcStats>>;

namespace stats_request {

inline constexpr uint32_t max_in_flight = 8;

// Requests accepted and not yet finished.
uint32_t in_flight();

// The state of one accepted request. Destroyed unanswered (the glue dropped it), it closes the
// channel without a value and frees its slot.
class StatsRequestContext {
 public:
  StatsRequestContext(std::promise<StatsResult> sender, std::weak_ptr<const void> receiver);
  StatsRequestContext(const StatsRequestContext&) = delete;
  StatsRequestContext& operator=(const StatsRequestContext&) = delete;
  ~StatsRequestContext();

  // Sends the report's result unless the waiter is gone, then frees the slot; once only.
  void complete(std::string_view report);

 private:
  std::promise<StatsResult> sender_;
  std::weak_ptr<const void> receiver_;
  bool finished_ = false;
};

std::expected<std::pair<std::shared_ptr<StatsRequestContext>, PendingStats>, RtcError> begin();
// The completion the glue calls once per accepted request.
void on_stats(rtc_glue::PeerContext context, std::string report) noexcept;
StatsResult wait(PendingStats& receiving);

}  // namespace stats_request

namespace peer_connection {
PendingStats get_stats(const PeerConnection& pc);
}
namespace rtp_sender {
PendingStats get_stats(const RtpSender& sender);
}

}  // namespace quorin::rtc_binding::native
