#include "src/native_voice/publication_state.h"

#include <algorithm>

namespace quorin::native_voice {

bool carries(const SessionRoom& session_room, const std::string& sid, const std::shared_ptr<MicTrack>& track) {
  if (!track) return false;
  return std::ranges::any_of(session_room.local_publications(),
                             [&](const LocalPublication& p) { return p.publication.sid == sid && p.track == track; });
}

bool sends(const SessionRoom& session_room, const room::Publication& publication,
           const std::shared_ptr<MicTrack>& track) {
  return publication.source == room::TrackSource::microphone && carries(session_room, publication.sid, track);
}

bool own_microphone_publication(const PublicationState& publishing, const SessionRoom& session_room) {
  return publishing.current && sends(session_room, *publishing.current, publishing.mic_track);
}

void watch_publication(PublicationState& publishing, const SessionRoom& session_room) {
  publishing.check.reset();
  if (!own_microphone_publication(publishing, session_room)) return;
  publishing.check =
      PublicationState::Check{publishing.current->sid, publishing.epoch, SessionClock::now() + std::chrono::seconds(1)};
}

}  // namespace quorin::native_voice
