#include "src/native_voice/participants.h"

#include <algorithm>

#include "src/native_voice/command_queue.h"

namespace quorin::native_voice {

bool may_publish_microphone_by(const room::Permission& permission) {
  if (!permission.can_publish) return false;
  const auto& sources = permission.can_publish_sources;
  return sources.empty() || std::ranges::find(sources, room::TrackSource::microphone) != sources.end();
}

bool may_publish_microphone(const std::optional<room::Permission>& permission, std::uint8_t& grant) {
  if (permission) grant = may_publish_microphone_by(*permission) ? 1 : 0;
  return grant != 0;
}

bool same_person(std::string_view a, std::string_view b) { return without_leg_suffix(a) == without_leg_suffix(b); }

}  // namespace quorin::native_voice
