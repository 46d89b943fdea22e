#pragma once
// What a session keeps of the others in the room: who is known, the volumes asked for, what is
// subscribed, the mix and receive floors applied, deafening, and the speakers last told.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "src/native_voice/receive_floor.h"
#include "src/native_voice/remote_mix.h"

namespace quorin::native_voice {

struct RemoteState {
  std::set<std::string> known;
  Volumes peer_volumes, screen_volumes;
  Subscriptions subscriptions;
  MixState mix;
  ReceiveFloors receive_floors;
  bool deafened = false;
  bool mix_claimed = false;
  std::vector<std::string> speakers;
  std::uint64_t participant_count = 0;
};

}  // namespace quorin::native_voice
