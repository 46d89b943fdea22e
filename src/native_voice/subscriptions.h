#pragma once
// The session subscribes by itself to the remote audio it plays, and only while it would be heard;
// a room beyond the fixed limits refuses the whole pass.
#include <string>
#include <vector>

#include "src/native_voice/remote_mix.h"

namespace quorin::native_voice {

inline constexpr char too_many_tracks[] = "В комнате слишком много звуковых дорожек для приложения";

// The publication as the room reports it: subscribed while the room holds its remote track, which
// the session's own unsubscribing takes away.
struct SubscriptionEntry {
  std::string identity;
  room::Publication publication;
};

std::expected<std::vector<SubscriptionEntry>, std::string> guard_track_count(
    const std::vector<room::Participant>& remotes, const std::string& own_identity);

void update_subscription(SessionRoom& room, const SubscriptionEntry& entry, const Volumes& peer_volumes,
                         const Volumes& screen_volumes, bool deafened);

std::expected<void, std::string> subscribe_room(SessionRoom& room, const std::string& own_identity,
                                                const Volumes& peer_volumes, const Volumes& screen_volumes,
                                                bool deafened);

}  // namespace quorin::native_voice
