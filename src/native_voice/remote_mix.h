#pragma once
// Per-peer volumes, deafening and the process-wide playout gain: the loudest wanted volume (at
// least 1) becomes the playout gain and every track plays its wanted volume divided by it. The gain
// belongs to one session at a time through an owner token.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "room/room_events.h"
#include "src/native_voice/session_room.h"

namespace quorin::native_voice {

struct Subscribed {
  std::string sid;
  room::TrackSource source = room::TrackSource::unknown;
  bool has_track = false;
  bool audio = true;
  bool enabled = true;
};
// By identity without its "~a" suffix.
using Subscriptions = std::map<std::string, std::vector<Subscribed>>;
using Volumes = std::map<std::string, float>;

struct MixState {
  std::map<std::string, double> applied;  // by publication SID
  std::uint64_t gain_token = 0;
  float master_gain = 1.0F;
};

std::uint64_t claim_playout_gain();
void set_playout_gain_if_owner(std::uint64_t token, float gain);
bool release_playout_gain(std::uint64_t token);

float effective_volume(const std::string& identity, room::TrackSource source, const Volumes& peer_volumes,
                       const Volumes& screen_volumes, bool deafened);

// One pass over every subscribed publication: enables, volumes and the playout gain.
void measure_mix(SessionRoom& room, Subscriptions& subscriptions, const Volumes& peer_volumes,
                 const Volumes& screen_volumes, bool deafened, MixState& mix);

}  // namespace quorin::native_voice
