// Handles over libwebrtc's RTP senders, receivers and transceivers, and the statistics collector
// that hands a report back to the binding layer.
#pragma once

#include <memory>
#include <optional>

#include "api/peer_connection_interface.h"
#include "api/rtp_receiver_interface.h"
#include "api/rtp_sender_interface.h"
#include "api/rtp_transceiver_interface.h"
#include "api/stats/rtc_stats_collector_callback.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "rtc_glue/src/callbacks.h"
#include "rtc_glue/src/video_encoder_factory.h"

namespace quorin::rtc_glue {

class RtcRuntime;

template <class Handle>
struct RtpHandle {
  RtpHandle(std::shared_ptr<RtcRuntime> runtime_in, rtc::scoped_refptr<Handle> object_in,
            rtc::scoped_refptr<webrtc::PeerConnectionInterface> peer_connection_in)
      : runtime(std::move(runtime_in)), object(std::move(object_in)), peer_connection(std::move(peer_connection_in)) {}
  ~RtpHandle() {
    peer_connection = nullptr;
    object = nullptr;
    runtime.reset();
  }
  RtpHandle(const RtpHandle&) = delete;
  RtpHandle& operator=(const RtpHandle&) = delete;

  std::shared_ptr<RtcRuntime> runtime;
  rtc::scoped_refptr<Handle> object;
  rtc::scoped_refptr<webrtc::PeerConnectionInterface> peer_connection;
};

class RtpSender : public RtpHandle<webrtc::RtpSenderInterface> {
  using RtpHandle::RtpHandle;
};
class RtpReceiver : public RtpHandle<webrtc::RtpReceiverInterface> {
  using RtpHandle::RtpHandle;
};
class RtpTransceiver : public RtpHandle<webrtc::RtpTransceiverInterface> {
  using RtpHandle::RtpHandle;
};

// Renders a report as libwebrtc's JSON (empty text for a report without entries) and hands it,
// with the context box, to the completion; a collector dropped unanswered frees the box.
template <class Context, class Completion>
class NativeRtcStatsCollector : public webrtc::RTCStatsCollectorCallback {
 public:
  NativeRtcStatsCollector(Context context, Completion on_stats) : context_(std::move(context)), on_stats_(on_stats) {}
  void OnStatsDelivered(const rtc::scoped_refptr<const webrtc::RTCStatsReport>& report) override {
    std::string text = report->size() == 0 ? std::string() : utf8_lossy(report->ToJson());
    on_stats_(std::move(context_), std::move(text));
  }

 private:
  Context context_;
  Completion on_stats_;
};

// Pins a video sender to one encoder backend through the codec parameter the encoder factory reads.
class FixedVideoEncoderSelector final : public webrtc::VideoEncoderFactory::EncoderSelectorInterface {
 public:
  explicit FixedVideoEncoderSelector(EncoderBackend backend) : backend_(backend) {}
  void OnCurrentEncoder(const webrtc::SdpVideoFormat& format) override;
  absl::optional<webrtc::SdpVideoFormat> OnAvailableBitrate(const webrtc::DataRate&) override;
  absl::optional<webrtc::SdpVideoFormat> OnResolutionChange(const webrtc::RenderResolution&) override;
  absl::optional<webrtc::SdpVideoFormat> OnEncoderBroken() override;

 private:
  absl::optional<webrtc::SdpVideoFormat> switch_if_mismatched();
  absl::optional<webrtc::SdpVideoFormat> preferred_format() const;

  EncoderBackend backend_;
  bool current_matches_ = false;
  std::optional<webrtc::SdpVideoFormat> current_format_;
};

}  // namespace quorin::rtc_glue
