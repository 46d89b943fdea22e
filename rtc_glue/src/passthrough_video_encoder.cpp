/*
 * Sends video that was encoded elsewhere through libwebrtc's encoder interface. The factory
 * accepts a format by its codec and builds an encoder for it. Encode then unwraps the encoded unit
 * from the frame's native buffer, checks its codec, order and payload, builds the image and codec
 * description and hands both to the callback, which must be registered first. A gate that opens
 * only after a delivered key frame holds back deltas the receivers could not decode. Rates flow
 * the other way, from SetRates into the rate state that the latest unit carries.
 */
#include "rtc_glue/src/passthrough_video_encoder.h"

#include <algorithm>

#include "api/video/video_frame.h"
#include "modules/video_coding/include/video_codec_interface.h"
#include "modules/video_coding/include/video_error_codes.h"
#include "rtc_base/logging.h"
#include "rtc_glue/src/packet_trailer.h"

namespace quorin::rtc_glue {
namespace {

// A value outside the listed codecs becomes generic. The factory makes no encoder of that type, so
// Encode turns such a unit away.
webrtc::VideoCodecType codec_type_of(EncodedCodec codec) {
  switch (codec) {
    case EncodedCodec::H264:
      return webrtc::kVideoCodecH264;
    case EncodedCodec::H265:
      return webrtc::kVideoCodecH265;
    case EncodedCodec::VP8:
      return webrtc::kVideoCodecVP8;
    case EncodedCodec::VP9:
      return webrtc::kVideoCodecVP9;
    case EncodedCodec::AV1:
      return webrtc::kVideoCodecAV1;
  }
  return webrtc::kVideoCodecGeneric;
}

}  // namespace

// Names compare exactly, case included: "HEVC" and "H265" give the same type, while "h264" falls
// through to generic, which formats_match treats as no codec at all.
webrtc::VideoCodecType codec_type_from_name(const std::string& name) {
  if (name == "H264") return webrtc::kVideoCodecH264;
  if (name == "H265" || name == "HEVC") return webrtc::kVideoCodecH265;
  if (name == "VP8") return webrtc::kVideoCodecVP8;
  if (name == "VP9") return webrtc::kVideoCodecVP9;
  if (name == "AV1") return webrtc::kVideoCodecAV1;
  return webrtc::kVideoCodecGeneric;
}

// Compares codec types, not parameter lists, so a VP9 request matches whatever its profile-id
// says. H264 is the exception: the request itself must carry packetization-mode 1, because
// codec_specific describes H264 frames as non-interleaved. A missing parameter counts as a
// refusal.
bool formats_match(const webrtc::SdpVideoFormat& requested, const webrtc::SdpVideoFormat& supported) {
  const auto type = codec_type_from_name(requested.name);
  if (type == webrtc::kVideoCodecGeneric) return false;
  if (type == webrtc::kVideoCodecH264) {
    const auto mode = requested.parameters.find("packetization-mode");
    if (mode == requested.parameters.end() || mode->second != "1") return false;
  }
  return type == codec_type_from_name(supported.name);
}

PassthroughVideoEncoderFactory::PassthroughVideoEncoderFactory()
    : formats_{
          webrtc::SdpVideoFormat("VP8"),
          webrtc::SdpVideoFormat("VP9", {{"profile-id", "0"}}),
          webrtc::SdpVideoFormat("AV1", {{"profile", "0"}, {"level-idx", "5"}, {"tier", "0"}},
                                 {webrtc::ScalabilityMode::kL1T1}),
          webrtc::SdpVideoFormat(
              "H264", {{"profile-level-id", "42e01f"}, {"level-asymmetry-allowed", "1"}, {"packetization-mode", "1"}}),
          webrtc::SdpVideoFormat("H265"),
          webrtc::SdpVideoFormat("HEVC")} {}

// The pointer refers into formats_ and is good only as long as the factory lives; null means
// unsupported.
const webrtc::SdpVideoFormat* PassthroughVideoEncoderFactory::find(const webrtc::SdpVideoFormat& format) const {
  for (const auto& supported : formats_) {
    if (formats_match(format, supported)) return &supported;
  }
  return nullptr;
}

webrtc::VideoEncoderFactory::CodecSupport PassthroughVideoEncoderFactory::QueryCodecSupport(
    const webrtc::SdpVideoFormat& format, absl::optional<std::string> scalability_mode) const {
  if (!find(format)) return {false, false};
  // Only AV1 is held to a scalability mode, as its frames are described by a controller without
  // layers: L1T1 or no mode passes, L3T3 does not.
  if (format.name == "AV1" && scalability_mode && *scalability_mode != "L1T1") return {false, false};
  return {true, true};
}

std::unique_ptr<webrtc::VideoEncoder> PassthroughVideoEncoderFactory::CreateVideoEncoder(
    const webrtc::SdpVideoFormat& format) {
  if (!find(format)) return nullptr;
  return std::make_unique<PassthroughVideoEncoder>(format);
}

PassthroughVideoEncoder::PassthroughVideoEncoder(webrtc::SdpVideoFormat format)
    : format_(std::move(format)),
      codec_type_(codec_type_from_name(format_.name)),
      svc_controller_(std::make_unique<webrtc::ScalableVideoControllerNoLayering>()) {}

int PassthroughVideoEncoder::InitEncode(const webrtc::VideoCodec* settings, const Settings&) {
  // Checked before any state changes, so a refused call leaves the encoder as it was.
  if (!settings || settings->codecType != codec_type_) return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
  {
    std::lock_guard guard(lock_);
    // The next Encode brings a new rate state. With the flag cleared, rates given before this call
    // are not passed on, only those of a later SetRates.
    rate_state_.reset();
    rates_undelivered_ = false;
  }
  // Starts the stream over: deltas wait for a key frame, 0 means there is no earlier sequence
  // number to compare with, and a former stream's sequence header must not end up in front of new
  // key frames.
  awaiting_keyframe_ = true;
  last_sequence_ = 0;
  av1_sequence_header_.clear();
  svc_controller_ = std::make_unique<webrtc::ScalableVideoControllerNoLayering>();
  return WEBRTC_VIDEO_CODEC_OK;
}

int32_t PassthroughVideoEncoder::RegisterEncodeCompleteCallback(webrtc::EncodedImageCallback* callback) {
  callback_ = callback;
  return WEBRTC_VIDEO_CODEC_OK;
}

int32_t PassthroughVideoEncoder::Release() {
  // Until another callback is registered, Encode returns the uninitialized error.
  callback_ = nullptr;
  std::lock_guard guard(lock_);
  rate_state_.reset();
  rates_undelivered_ = false;
  return WEBRTC_VIDEO_CODEC_OK;
}

// Rates can arrive before a unit has brought a rate state. They are then kept for Encode to
// deliver: calls with 1 Mbps and then 2 Mbps before the first unit leave just the 2 Mbps to hand
// over.
void PassthroughVideoEncoder::SetRates(const RateControlParameters& parameters) {
  std::lock_guard guard(lock_);
  pending_bitrate_ = parameters.bitrate.get_sum_bps();
  pending_framerate_ = parameters.framerate_fps;
  rates_undelivered_ = true;
  if (rate_state_) {
    rate_state_->on_rate_update(pending_bitrate_, pending_framerate_, rate_state_->now());
    rates_undelivered_ = false;
  }
}

int32_t PassthroughVideoEncoder::Encode(const webrtc::VideoFrame& frame,
                                        const std::vector<webrtc::VideoFrameType>* frame_types) {
  if (!callback_) {
    RTC_LOG(LS_ERROR) << "PassthroughVideoEncoder callback is not registered";
    return WEBRTC_VIDEO_CODEC_UNINITIALIZED;
  }
  auto buffer = frame.video_frame_buffer();
  auto* unit = EncodedVideoFrameBuffer::from_frame_buffer(buffer.get());
  if (!unit) {
    RTC_LOG(LS_ERROR) << "PassthroughVideoEncoder received a non-encoded frame buffer";
    return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
  }
  if (codec_type_of(unit->codec()) != codec_type_) {
    RTC_LOG(LS_ERROR) << "PassthroughVideoEncoder frame codec does not match sender codec";
    return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
  }
  {
    std::lock_guard guard(lock_);
    // The latest unit's state replaces the former one, so later SetRates calls reach the state of
    // the unit now being sent.
    rate_state_ = unit->rate_state();
    if (rates_undelivered_ && rate_state_) {
      rate_state_->on_rate_update(pending_bitrate_, pending_framerate_, rate_state_->now());
      rates_undelivered_ = false;
    }
  }
  const uint64_t sequence = unit->sequence();
  // After number 7, unit 8 goes on, while 9 closes the gate. Number 0 counts as unnumbered, so
  // neither that unit nor the one after it is compared. The number is recorded even for a unit
  // dropped below, so 10 after 9 is no new gap.
  if (sequence != 0 && last_sequence_ != 0 && sequence != last_sequence_ + 1) awaiting_keyframe_ = true;
  last_sequence_ = sequence;
  const bool delta = unit->frame_kind() == EncodedFrameKind::Delta;
  // A delta without its reference would not decode, so it is dropped, yet reported as OK because
  // the drop is intended. Each further delta asks again until a key frame gets through. A stream
  // that opens with a delta ends up here too, under the same reason text.
  if (awaiting_keyframe_ && delta) {
    unit->request_keyframe("sequence-gap");
    return WEBRTC_VIDEO_CODEC_OK;
  }
  // Bytes encoded elsewhere cannot be made into a key frame here, so the request goes back through
  // the unit, and this delta is still sent because its references are intact.
  if (delta && frame_types &&
      std::find(frame_types->begin(), frame_types->end(), webrtc::VideoFrameType::kVideoFrameKey) !=
          frame_types->end()) {
    unit->request_keyframe("external-pli-fir");
  }
  const auto& payload = unit->payload();
  if (!payload || payload->size() == 0) {
    // Later deltas may refer to the picture that is missing, so they have to wait for a key frame.
    awaiting_keyframe_ = true;
    unit->request_keyframe("empty-payload");
    RTC_LOG(LS_ERROR) << "PassthroughVideoEncoder received an empty frame";
    return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
  }
  rtc::scoped_refptr<webrtc::EncodedImageBufferInterface> data = payload;
  if (codec_type_ == webrtc::kVideoCodecAV1) {
    // Normalizing and prepending change the bytes, so they work on a copy and the unit's own
    // payload stays as it is.
    Bytes bytes(payload->data(), payload->data() + payload->size());
    av1_normalize_access_unit(bytes);
    // Looking for a header comes first, so a key frame that has one does not get a second. A key
    // frame without one gets the latest remembered header, since a decoder cannot start without
    // it.
    if (auto header = av1_extract_sequence_header(bytes)) {
      av1_sequence_header_ = std::move(*header);
    } else if (!delta && !av1_sequence_header_.empty()) {
      av1_prepend_sequence_header(bytes, av1_sequence_header_);
    }
    if (bytes.empty() || !av1_is_packetizable(bytes)) {
      RTC_LOG(LS_ERROR) << "PassthroughVideoEncoder received an AV1 frame that WebRTC cannot packetize";
      return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
    }
    data = webrtc::EncodedImageBuffer::Create(bytes.data(), bytes.size());
  }

  webrtc::EncodedImage image;
  image._encodedWidth = static_cast<uint32_t>(unit->width());
  image._encodedHeight = static_cast<uint32_t>(unit->height());
  image.SetTimestamp(frame.timestamp());
  image.ntp_time_ms_ = frame.ntp_time_ms();
  image.rotation_ = frame.rotation();
  image.capture_time_ms_ = frame.render_time_ms();
  image._frameType = delta ? webrtc::VideoFrameType::kVideoFrameDelta : webrtc::VideoFrameType::kVideoFrameKey;
  image.content_type_ = webrtc::VideoContentType::UNSPECIFIED;
  // -1 marks the quantizer as unknown; none is read from the bytes.
  image.qp_ = -1;
  image.timing_.flags = webrtc::VideoSendTiming::kInvalid;
  if (frame.color_space()) image.SetColorSpace(frame.color_space());
  image.SetEncodedData(data);

  // The send transformer finds the unit's metadata under the RTP timestamp it goes out with.
  const auto& trailer = unit->trailer();
  if (trailer) {
    // Both calls come before OnEncodedImage, since the frame may reach the send transformer before
    // that call returns.
    trailer->handler->store_frame_metadata(frame.timestamp(), trailer->metadata);
    trailer->handler->transformer()->expect_frame(frame.timestamp());
  }
  // Built only after the checks above, because for AV1 the call advances svc_controller_ and a
  // dropped unit must not use up a step.
  const webrtc::CodecSpecificInfo info = codec_specific(*unit);
  const auto result = callback_->OnEncodedImage(image, &info);
  // Runs before the error return, so the transformer also hears of a frame that was refused.
  if (trailer) trailer->handler->transformer()->frame_done(result.error == webrtc::EncodedImageCallback::Result::OK);
  if (result.error != webrtc::EncodedImageCallback::Result::OK) {
    awaiting_keyframe_ = true;
    unit->request_keyframe("rtp-callback-rejected");
    RTC_LOG(LS_ERROR) << "PassthroughVideoEncoder callback failed " << static_cast<int>(result.error);
    return WEBRTC_VIDEO_CODEC_ERROR;
  }
  awaiting_keyframe_ = false;
  unit->mark_sent();
  return WEBRTC_VIDEO_CODEC_OK;
}

webrtc::CodecSpecificInfo PassthroughVideoEncoder::codec_specific(const EncodedVideoFrameBuffer& unit) {
  webrtc::CodecSpecificInfo info;
  info.codecType = codec_type_;
  info.end_of_picture = true;
  const bool key = unit.frame_kind() == EncodedFrameKind::Key;
  switch (codec_type_) {
    case webrtc::kVideoCodecVP8: {
      auto& vp8 = info.codecSpecific.VP8;
      vp8.nonReference = false;
      vp8.temporalIdx = 0;
      vp8.layerSync = false;
      vp8.keyIdx = -1;
      break;
    }
    case webrtc::kVideoCodecVP9: {
      auto& vp9 = info.codecSpecific.VP9;
      vp9.first_frame_in_picture = true;
      // A key frame refers to nothing and carries the stream's structure and resolution. A delta
      // predicts from the picture just before it, hence one reference at distance 1.
      vp9.inter_pic_predicted = !key;
      vp9.flexible_mode = false;
      vp9.ss_data_available = key;
      vp9.non_ref_for_inter_layer_pred = false;
      vp9.temporal_idx = 0;
      vp9.temporal_up_switch = true;
      vp9.inter_layer_predicted = false;
      vp9.gof_idx = 0;
      vp9.num_spatial_layers = 1;
      vp9.first_active_layer = 0;
      vp9.spatial_layer_resolution_present = key;
      vp9.width[0] = static_cast<uint16_t>(unit.width());
      vp9.height[0] = static_cast<uint16_t>(unit.height());
      vp9.gof.num_frames_in_gof = 1;
      vp9.gof.temporal_idx[0] = 0;
      vp9.gof.temporal_up_switch[0] = true;
      vp9.gof.num_ref_pics[0] = 1;
      vp9.gof.pid_diff[0][0] = 1;
      vp9.num_ref_pics = key ? 0 : 1;
      vp9.p_diff[0] = 1;
      break;
    }
    case webrtc::kVideoCodecAV1: {
      // The controller keeps the dependency state from frame to frame, so it has to see them in
      // sending order. Key frames also carry the template structure, which receivers need to read
      // the descriptors that follow.
      const auto configs = svc_controller_->NextFrameConfig(key);
      if (!configs.empty()) {
        info.generic_frame_info = svc_controller_->OnEncodeDone(configs.front());
        if (configs.front().IsKeyframe()) info.template_structure = svc_controller_->DependencyStructure();
      }
      break;
    }
    case webrtc::kVideoCodecH264: {
      auto& h264 = info.codecSpecific.H264;
      h264.packetization_mode = webrtc::H264PacketizationMode::NonInterleaved;
      h264.temporal_idx = 0;
      h264.base_layer_sync = false;
      h264.idr_frame = false;
      break;
    }
    default:
      break;
  }
  return info;
}

webrtc::VideoEncoder::EncoderInfo PassthroughVideoEncoder::GetEncoderInfo() const {
  EncoderInfo info;
  // The picture size is fixed by the encoded bytes, so libwebrtc must not ask for a smaller one.
  info.scaling_settings = ScalingSettings(ScalingSettings::kOff);
  info.scaling_settings.min_pixels_per_frame = 57600;
  // Without this, libwebrtc would convert the native buffer to raw pixels, and Encode would find
  // no encoded unit in it.
  info.supports_native_handle = true;
  info.implementation_name = "LiveKit pre-encoded passthrough";
  {
    // SetRates and Encode change these fields under the same lock, so the conditions are read as
    // one consistent set.
    std::lock_guard guard(lock_);
    info.has_trusted_rate_controller = !rates_undelivered_ && rate_state_ && rate_state_->keyframe_flag();
  }
  info.is_hardware_accelerated = false;
  info.supports_simulcast = false;
  info.preferred_pixel_formats = {webrtc::VideoFrameBuffer::Type::kNative};
  return info;
}

}  // namespace quorin::rtc_glue
