#pragma once
// Two decisions about the room's participants: whether the server lets us publish a microphone,
// and whether two identities name one person (a person's audio leg carries the suffix "~a").
#include <cstdint>
#include <optional>
#include <string_view>

#include "room/room_events.h"

namespace quorin::native_voice {

// The grant byte: 0 refused, 1 granted, 2 not yet known (counts as granted).
inline constexpr std::uint8_t grant_unknown = 2;

bool may_publish_microphone_by(const room::Permission& permission);

// Without a permission record the grant keeps its last answer.
bool may_publish_microphone(const std::optional<room::Permission>& permission, std::uint8_t& grant);

bool same_person(std::string_view a, std::string_view b);

}  // namespace quorin::native_voice
