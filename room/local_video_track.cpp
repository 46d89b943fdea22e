#include "room/local_video_track.h"

namespace quorin::room {

std::shared_ptr<LocalVideoTrack> LocalVideoTrack::create(const rtc_binding::PeerConnectionFactory& factory,
                                                         std::string name, rtc_binding::VideoSource source) {
  auto track = rtc_binding::peer_connection_factory::create_video_track(factory, name, source);
  return std::make_shared<LocalVideoTrack>(std::move(track), std::move(source));
}

LocalVideoTrack::LocalVideoTrack(rtc_binding::RtcVideoTrack track, rtc_binding::VideoSource source)
    : track_(std::move(track)),
      source_(std::move(source)),
      id_(rtc_binding::media_stream_track::id(rtc_binding::RtcMediaTrack{track_})) {}

}  // namespace quorin::room
