#include "src/native_voice/remote_state.h"

#include <algorithm>

#include "src/native_voice/command_queue.h"

namespace quorin::native_voice {

void add_configured_volumes(RemoteState& remote, const std::vector<records::PeerVolume>& configured) {
  for (const auto& entry : configured) {
    const std::string identity(without_leg_suffix(entry.identity));
    if (remote.known.contains(identity) && !remote.peer_volumes.contains(identity))
      remote.peer_volumes[identity] = entry.volume;
  }
}

void keep_known_only(RemoteState& remote) {
  std::erase_if(remote.peer_volumes, [&](const auto& e) { return !remote.known.contains(e.first); });
  std::erase_if(remote.screen_volumes, [&](const auto& e) { return !remote.known.contains(e.first); });
  std::erase_if(remote.subscriptions, [&](const auto& e) { return !remote.known.contains(e.first); });
}

bool any_track(const RemoteState& remote) {
  return std::ranges::any_of(remote.subscriptions, [](const auto& entry) {
    return std::ranges::any_of(entry.second, [](const auto& s) { return s.has_track; });
  });
}

}  // namespace quorin::native_voice
