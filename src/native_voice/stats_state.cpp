#include "src/native_voice/stats_state.h"

namespace quorin::native_voice {

namespace {
void strike(bool stalled, std::uint8_t& strikes, bool& reported) {
  if (stalled) {
    if (strikes < 255) ++strikes;
  } else {
    strikes = 0;
    reported = false;
  }
}
}  // namespace

void count_strikes(StatsState& stats, bool capture_stalled, bool playout_stalled) {
  strike(capture_stalled, stats.capture_strikes, stats.capture_reported);
  strike(playout_stalled, stats.playout_strikes, stats.playout_reported);
}

void restart_capture_count(StatsState& stats) {
  stats.capture_strikes = 0;
  stats.rebaseline = true;
}

}  // namespace quorin::native_voice
