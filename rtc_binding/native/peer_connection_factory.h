// The peer connection factory, the process-wide log sink and the forwarding of libwebrtc's log
// lines to the application log under the target "libwebrtc".
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "rtc_binding/native/audio_source.h"
#include "rtc_binding/native/core.h"
#include "rtc_binding/native/media_stream_track.h"
#include "rtc_binding/native/peer_connection.h"
#include "rtc_binding/native/rtp_parameters.h"
#include "rtc_binding/native/video_source.h"

namespace quorin::rtc_binding::native {

struct PeerConnectionFactory {
  std::shared_ptr<rtc_glue::PeerConnectionFactory> handle;
};

namespace peer_connection_factory {
PeerConnectionFactory create_peer_connection_factory(bool zero_playout_delay, bool enable_warp);
void ensure_log_sink();
void forward_webrtc_log(std::string line, int32_t severity);
std::expected<PeerConnection, RtcError> create_peer_connection(const PeerConnectionFactory& factory,
                                                               RtcConfiguration configuration);
RtcAudioTrack create_audio_track(const PeerConnectionFactory& factory, std::string_view label, AudioSource source);
RtcVideoTrack create_video_track(const PeerConnectionFactory& factory, std::string_view label, VideoSource source);
// The device module's track; Internal "failed to create device audio source" when libwebrtc
// could not make its source.
std::expected<RtcAudioTrack, RtcError> create_device_audio_source(const PeerConnectionFactory& factory,
                                                                  std::string_view label);
RtpCapabilities rtp_capabilities(const PeerConnectionFactory& factory, MediaType kind);
}  // namespace peer_connection_factory

}  // namespace quorin::rtc_binding::native
