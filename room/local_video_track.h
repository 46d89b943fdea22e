#pragma once
// Our own video track as the room client holds it: the WebRTC track over a native source of
// pre-encoded units, which the publisher keeps feeding for as long as the track is published.
#include <memory>
#include <string>

#include "rtc_binding/media_stream_track.h"
#include "rtc_binding/peer_connection_factory.h"
#include "rtc_binding/video_source.h"

namespace quorin::room {

class LocalVideoTrack {
 public:
  // The track's WebRTC id is its name; the room knows the track by it until it gives a sid.
  static std::shared_ptr<LocalVideoTrack> create(const rtc_binding::PeerConnectionFactory& factory, std::string name,
                                                 rtc_binding::VideoSource source);

  const rtc_binding::RtcVideoTrack& rtc() const { return track_; }
  const rtc_binding::VideoSource& source() const { return source_; }
  const std::string& id() const { return id_; }

  LocalVideoTrack(rtc_binding::RtcVideoTrack track, rtc_binding::VideoSource source);

 private:
  rtc_binding::RtcVideoTrack track_;
  rtc_binding::VideoSource source_;
  std::string id_;
};

}  // namespace quorin::room
