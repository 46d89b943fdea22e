#pragma once
// What a session keeps of the others in the room: who is known, the volumes asked for, what is
// subscribed, the mix and receive floors applied, deafening, and the speakers last told.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "records/native_voice_args.h"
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

// The volumes the start asked for, for the known peers that have none yet.
void add_configured_volumes(RemoteState& remote, const std::vector<records::PeerVolume>& configured);
// Forgets volumes and subscriptions of peers no longer known.
void keep_known_only(RemoteState& remote);
// Whether any subscription has its track.
bool any_track(const RemoteState& remote);

}  // namespace quorin::native_voice
