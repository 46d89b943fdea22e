#pragma once
// What a session keeps of its statistics: the sample in flight and the next one due, the counters
// the stall checks compare, and what they have already reported.
#include <cstdint>
#include <optional>

#include "src/native_voice/capture_watch.h"
#include "src/native_voice/session_clock.h"
#include "src/native_voice/stall_checks.h"

namespace quorin::native_voice {

struct StatsState {
  bool sample_in_flight = false;
  bool rebaseline = false;
  Instant next_sample;
  std::optional<CaptureWatch> capture_watch;
  OutboundCounters outbound;
  InboundCounters inbound;
  std::uint8_t capture_strikes = 0, playout_strikes = 0;
  bool capture_reported = false, playout_reported = false;
  bool unsent_warned = false;
};

// One sample's verdicts: a stalled flow gains a strike, a flowing one starts over and may be told again.
void count_strikes(StatsState& stats, bool capture_stalled, bool playout_stalled);
// The microphone sends anew: its stall count and the counters start from the next sample.
void restart_capture_count(StatsState& stats);

}  // namespace quorin::native_voice
