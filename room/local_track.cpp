#include "room/local_track.h"

namespace quorin::room {

namespace track_ops = rtc_binding::media_stream_track;

std::shared_ptr<LocalAudioTrack> LocalAudioTrack::create(rtc_binding::RtcAudioTrack track) {
  return std::make_shared<LocalAudioTrack>(std::move(track));
}

LocalAudioTrack::LocalAudioTrack(rtc_binding::RtcAudioTrack track)
    : track_(std::move(track)), id_(track_ops::id(rtc_binding::RtcMediaTrack{track_})) {}

bool LocalAudioTrack::muted() const {
  std::lock_guard lock(lock_);
  return muted_;
}

void LocalAudioTrack::mute() { set_muted(true, true); }
void LocalAudioTrack::unmute() { set_muted(false, true); }

void LocalAudioTrack::set_muted(bool muted, bool tell) {
  std::function<void(bool)> teller;
  {
    std::lock_guard lock(lock_);
    muted_ = muted;
    if (tell) teller = tell_;
  }
  track_ops::set_enabled(rtc_binding::RtcMediaTrack{track_}, !muted);
  if (teller) teller(muted);
}

bool LocalAudioTrack::enabled() const { return track_ops::enabled(rtc_binding::RtcMediaTrack{track_}); }

void LocalAudioTrack::set_enabled(bool enabled) { track_ops::set_enabled(rtc_binding::RtcMediaTrack{track_}, enabled); }

void LocalAudioTrack::on_mute(std::function<void(bool)> tell) {
  std::lock_guard lock(lock_);
  tell_ = std::move(tell);
}

}  // namespace quorin::room
