#include "room/room_events.h"

namespace quorin::room {

const char* source_name(TrackSource source) {
  switch (source) {
    case TrackSource::camera:
      return "Camera";
    case TrackSource::microphone:
      return "Microphone";
    case TrackSource::screenshare:
      return "Screenshare";
    case TrackSource::screenshare_audio:
      return "ScreenshareAudio";
    case TrackSource::unknown:
      break;
  }
  return "Unknown";
}

const char* state_name(ConnectionState state) {
  switch (state) {
    case ConnectionState::connected:
      return "Connected";
    case ConnectionState::reconnecting:
      return "Reconnecting";
    case ConnectionState::disconnected:
      break;
  }
  return "Disconnected";
}

}  // namespace quorin::room
