#pragma once
// The four microphone flags and what the room's track makes of them.
#include <memory>

#include "src/native_voice/session_room.h"

namespace quorin::native_voice {

struct MicState {
  bool mic_on = false;
  bool gate_open = false;
  bool watchdog_muted = false;
  bool no_grant = false;
  bool live() const { return mic_on && !watchdog_muted && !no_grant; }
  bool transmits() const { return live() && gate_open; }
  bool operator==(const MicState&) const = default;
};

// Live: unmuted, media only while the gate is open; otherwise muted.
inline void apply_mic_state(MicTrack* track, const MicState& state) {
  if (!track) return;
  if (!state.live()) {
    track->set_muted(true);
    return;
  }
  track->set_muted(false);
  track->set_media_enabled(state.gate_open);
}

}  // namespace quorin::native_voice
