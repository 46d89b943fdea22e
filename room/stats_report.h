#pragma once
// The standard statistics of the publisher and the subscriber connection, each a list of typed
// entries in the order libwebrtc reports them.
#include <vector>

#include "rtc_binding/stats_request.h"

namespace quorin::room {

struct StatsReport {
  std::vector<rtc_binding::RtcStats> publisher;
  std::vector<rtc_binding::RtcStats> subscriber;
};

}  // namespace quorin::room
