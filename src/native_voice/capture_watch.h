#pragma once
// What made the outgoing microphone stream the one it should be when a statistics sample was
// asked for: its track, publication, recording device and publication epoch, and a cut flag the
// command queue raises on a microphone-off, gate-close or Stop. A sample is judged for a capture
// stall only while this still holds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "room/room_events.h"
#include "src/native_voice/command_queue.h"
#include "src/native_voice/session_room.h"

namespace quorin::native_voice {

struct CaptureWatch {
  std::shared_ptr<MicTrack> track;
  std::string publication_sid;
  std::string device;
  std::uint64_t publication_epoch = 0;
  std::shared_ptr<CutFlag> cut_flag;
};

// None unless the publication is the microphone's of `track`, the track is unmuted with its media
// on, and the queue arms a cut flag (no microphone or gate command waiting, not closing).
std::optional<CaptureWatch> take_capture_watch(const std::optional<room::Publication>& publication,
                                               const std::shared_ptr<MicTrack>& track, std::uint64_t publication_epoch,
                                               const std::string& device, SessionHandle& handle);

bool capture_watch_holds(const std::optional<CaptureWatch>& watch, const std::optional<room::Publication>& publication,
                         const std::shared_ptr<MicTrack>& track, std::uint64_t publication_epoch,
                         const std::string& device);

}  // namespace quorin::native_voice
