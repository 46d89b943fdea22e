#pragma once
// What a session keeps of its own microphone publication: the track sent, the publication the room
// confirmed, the republish in flight, and the checks that the publication really sends.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "room/room_events.h"
#include "src/native_voice/mic_state.h"
#include "src/native_voice/session_clock.h"
#include "src/native_voice/session_room.h"

namespace quorin::native_voice {

struct PublicationState {
  struct Republication {
    std::string replaced_sid;
    room::Publication publication;
  };
  struct Republish {
    std::uint64_t generation = 0;
    MicState snapshot;
    bool cancelled = false;
    std::shared_ptr<MicTrack> track;
    // The room client sent its track out on its own before the result came.
    std::optional<Republication> republication;
  };
  struct Check {
    std::string sid;
    std::uint64_t epoch = 0;
    Instant deadline;
  };

  std::shared_ptr<MicTrack> mic_track;
  std::optional<room::Publication> current;
  std::uint64_t epoch = 0, generation = 0;
  bool with_dtx = false;
  // The SID of the publication last adopted, kept after it is lost.
  std::string last_sid;
  std::optional<Republish> republish;
  std::optional<Instant> restore_deadline;
  bool removed_during_reconnect = false;
  std::optional<Check> check;
  std::uint8_t grant = 2;
  bool mute_noticed = false;
};

// The room's local publication `sid` carries this very track.
bool carries(const SessionRoom& session_room, const std::string& sid, const std::shared_ptr<MicTrack>& track);
// A microphone publication that sends this very track.
bool sends(const SessionRoom& session_room, const room::Publication& publication,
           const std::shared_ptr<MicTrack>& track);
// The current publication is the microphone's and sends its track.
bool own_microphone_publication(const PublicationState& publishing, const SessionRoom& session_room);
// The check that the own publication sends, due in a second; none without one.
void watch_publication(PublicationState& publishing, const SessionRoom& session_room);

}  // namespace quorin::native_voice
