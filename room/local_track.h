#pragma once
// Our own audio track as the room client holds it: the WebRTC track, its media switch and the
// mute the room is told about. Muting disables the media and, while the track is published, tells
// the room; a mute the room applies sets the same flag.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "rtc_binding/media_stream_track.h"

namespace quorin::room {

class LocalAudioTrack {
 public:
  static std::shared_ptr<LocalAudioTrack> create(rtc_binding::RtcAudioTrack track);

  const rtc_binding::RtcAudioTrack& rtc() const { return track_; }
  // The WebRTC track's id; the room knows the track by it until it gives a sid.
  const std::string& id() const { return id_; }

  bool muted() const;
  void mute();
  void unmute();

  bool enabled() const;
  void set_enabled(bool enabled);

  explicit LocalAudioTrack(rtc_binding::RtcAudioTrack track);

 private:
  friend class Room;
  void set_muted(bool muted, bool tell);
  // Set by the room while the track is published there.
  void on_mute(std::function<void(bool)> tell);

  rtc_binding::RtcAudioTrack track_;
  std::string id_;
  mutable std::mutex lock_;
  bool muted_ = false;
  std::function<void(bool)> tell_;
};

}  // namespace quorin::room
