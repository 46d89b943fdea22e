#include "rtc_binding/native/peer_connection_factory.h"

#include <mutex>
#include <optional>

#include "rtc_binding/native/log_redaction.h"
#include "rtc_glue/src/ffi.h"

namespace quorin::rtc_binding::native {

namespace ffi = rtc_bridge::peer_connection_factory::ffi;

namespace {
rtc_glue::PeerConnectionFactory& glue(const PeerConnectionFactory& factory) {
  return get<rtc_glue::PeerConnectionFactory>(factory.handle, "PeerConnectionFactory");
}

std::mutex& log_sink_lock() {
  static std::mutex lock;
  return lock;
}
// Filled once and never emptied: the sink lives until the process ends.
std::optional<rtc_glue::UniqueLogSink>& log_sink_holder() {
  static std::optional<rtc_glue::UniqueLogSink> holder;
  return holder;
}
// Whether the sink takes libwebrtc's verbose and info lines too.
bool& log_sink_verbose() {
  static bool verbose = false;
  return verbose;
}

void log_sink_callback(std::string line, int32_t severity) noexcept {
  guard_callback("log forwarding", [&] { peer_connection_factory::forward_webrtc_log(std::move(line), severity); });
}
}  // namespace

namespace peer_connection_factory {

void ensure_log_sink() {
  // Below the debug level only raised warnings and errors are kept (forward_webrtc_log), so
  // libwebrtc need not format its chatter, which a call would otherwise pay for every second.
  const bool verbose = log_target().should_log(spdlog::level::debug);
  std::lock_guard lock(log_sink_lock());
  if (!log_sink_holder()) {
    log_sink_holder() = rtc_bridge::webrtc::ffi::new_log_sink(log_sink_callback, verbose);
  } else if (verbose != log_sink_verbose()) {
    rtc_bridge::webrtc::ffi::set_log_sink_verbose(**log_sink_holder(), verbose);
  }
  log_sink_verbose() = verbose;
}

void forward_webrtc_log(std::string line, int32_t severity) {
  if (line.ends_with("\r\n")) {
    line.resize(line.size() - 2);
  } else if (line.ends_with('\n')) {
    line.pop_back();
  }
  const bool raised = (severity == 2 || severity == 3) &&
                      (line.find("AdmProxy") != std::string::npos || line.find("QUORIN MMCSS") != std::string::npos);
  const auto level = raised ? spdlog::level::warn : spdlog::level::debug;
  auto& logger = log_target();
  if (!logger.should_log(level)) return;
  logger.log(level, "{}", redact_credentials(std::move(line)));
}

PeerConnectionFactory create_peer_connection_factory(bool zero_playout_delay, bool enable_warp) {
  ensure_log_sink();
  return PeerConnectionFactory{ffi::create_peer_connection_factory(zero_playout_delay, enable_warp)};
}

std::expected<PeerConnection, RtcError> create_peer_connection(const PeerConnectionFactory& factory,
                                                               RtcConfiguration configuration) {
  auto observer = std::make_shared<PeerObserver>();
  auto& object = glue(factory);
  remember_credentials(configuration.ice_servers);
  auto result = ffi::create_peer_connection(object, rtc_configuration::to_glue(std::move(configuration)),
                                            make_observer_wrapper(observer));
  if (!result) return std::unexpected(rtc_error::from_failure_text(result.error()));
  return PeerConnection{std::move(observer), std::move(*result)};
}

RtcAudioTrack create_audio_track(const PeerConnectionFactory& factory, std::string_view label, AudioSource source) {
  auto& object = glue(factory);
  get<rtc_glue::AudioTrackSource>(source.handle, "AudioTrackSource");
  return RtcAudioTrack{ffi::create_audio_track(object, std::string(label), source.handle)};
}

RtcVideoTrack create_video_track(const PeerConnectionFactory& factory, std::string_view label, VideoSource source) {
  auto& object = glue(factory);
  get<rtc_glue::VideoTrackSource>(source.handle, "VideoTrackSource");
  RtcVideoTrack track;
  track.handle = ffi::create_video_track(object, std::string(label), std::move(source.handle));
  return track;
}

std::expected<RtcAudioTrack, RtcError> create_device_audio_source(const PeerConnectionFactory& factory,
                                                                  std::string_view label) {
  auto handle = ffi::create_device_audio_source(glue(factory), std::string(label));
  if (!handle) {
    return std::unexpected(RtcError{RtcErrorType::Internal, "failed to create device audio source"});
  }
  return RtcAudioTrack{rtc_bridge::media_stream_track::ffi::media_to_audio_track(std::move(handle))};
}

RtpCapabilities rtp_capabilities(const PeerConnectionFactory& factory, MediaType kind) {
  auto capabilities = ffi::rtp_capabilities(glue(factory), static_cast<int32_t>(kind));
  rtp_capabilities::check_from_glue(capabilities);
  return capabilities;
}

}  // namespace peer_connection_factory

}  // namespace quorin::rtc_binding::native
