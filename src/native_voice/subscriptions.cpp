#include "src/native_voice/subscriptions.h"

#include "base/log.h"
#include "src/native_voice/command_queue.h"
#include "src/native_voice/participants.h"

namespace quorin::native_voice {

namespace {

bool is_audio(room::TrackSource source) {
  return source == room::TrackSource::microphone || source == room::TrackSource::screenshare_audio;
}

}  // namespace

std::expected<std::vector<SubscriptionEntry>, std::string> guard_track_count(
    const std::vector<room::Participant>& remotes, const std::string& own_identity) {
  if (remotes.size() > 514) return std::unexpected(too_many_tracks);
  std::vector<SubscriptionEntry> entries;
  std::size_t audio_total = 0;
  for (const auto& p : remotes) {
    if (same_person(p.identity, own_identity)) continue;
    if (!is_valid_identity(p.identity)) return std::unexpected(too_many_tracks);
    if (p.publications.size() > 8) return std::unexpected(too_many_tracks);
    std::size_t audio = 0;
    for (const auto& publication : p.publications) audio += is_audio(publication.source) ? 1 : 0;
    audio_total += audio;
    if (audio > 4 || audio_total > 256) return std::unexpected(too_many_tracks);
    for (const auto& publication : p.publications) {
      entries.push_back({p.identity, publication});
    }
  }
  return entries;
}

void update_subscription(SessionRoom& room, const SubscriptionEntry& entry, const Volumes& peer_volumes,
                         const Volumes& screen_volumes, bool deafened) {
  const auto source = entry.publication.source;
  bool wanted = false;
  if (is_audio(source)) {
    wanted = effective_volume(std::string(without_leg_suffix(entry.identity)), source, peer_volumes, screen_volumes,
                              deafened) > 0.0F;
    if (wanted == entry.publication.subscribed()) return;
  } else if (!entry.publication.subscribed()) {
    return;
  }
  room.set_subscribed(entry.identity, entry.publication.sid, wanted);
  log::to("app_lib::native_voice")
      ->info("[натив-голос] подписка={} на {}", wanted ? "true" : "false", room::source_name(source));
}

std::expected<void, std::string> subscribe_room(SessionRoom& room, const std::string& own_identity,
                                                const Volumes& peer_volumes, const Volumes& screen_volumes,
                                                bool deafened) {
  auto entries = guard_track_count(room.remote_participants(), own_identity);
  if (!entries) return std::unexpected(entries.error());
  for (const auto& entry : *entries) update_subscription(room, entry, peer_volumes, screen_volumes, deafened);
  return {};
}

}  // namespace quorin::native_voice
