#pragma once
// The floor of every played remote track's jitter buffer: 20 ms from its subscription, 45 ms while
// its line keeps losing packets, back to 20 ms only after two evaluations in a row ask for it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/native_voice_events.h"
#include "src/native_voice/remote_mix.h"

namespace quorin::native_voice {

inline constexpr double default_floor_s = 0.020;
inline constexpr double lossy_floor_s = 0.045;

struct ReceiveFloorState {
  std::optional<double> floor;  // the floor last applied successfully
  std::optional<records::InboundLoss> baseline;
  bool warned = false;
  std::uint8_t loss_score = 0;  // 3 or more: a lossy line
  std::uint8_t lower_votes = 0;
};
// By the WebRTC media-track id of the receive track.
using ReceiveFloors = std::map<std::string, ReceiveFloorState>;

// A newly subscribed remote audio track (by its publication) gets 20 ms unless it has a floor.
void apply_default_floor(ReceiveFloors& floors, SessionRoom& room, const std::string& sid);

// One statistics sample: prune, compare every track with its baseline, raise or lower its floor.
void log_jitter_floor(ReceiveFloors& floors, const std::vector<records::InboundLoss>& inbound_loss,
                      const Subscriptions& subscriptions, bool rebaseline, SessionRoom& room);

}  // namespace quorin::native_voice
