#include "rtc_glue/src/rtp_parameters.h"

#include <string_view>

namespace rtc_glue {
namespace {

std::string cut_at_zero(const std::string& text) { return text.substr(0, text.find('\0')); }

std::string mime_type_of(cricket::MediaType kind, const std::string& name) {
  switch (kind) {
    case cricket::MEDIA_TYPE_AUDIO:
      return "audio/" + name;
    case cricket::MEDIA_TYPE_VIDEO:
      return "video/" + name;
    case cricket::MEDIA_TYPE_DATA:
      return "data/" + name;
    default:
      return "/" + name;
  }
}

template <class T>
void read_optional(const absl::optional<T>& value, bool& has, T& out) {
  has = value.has_value();
  out = value.value_or(T{});
}

template <class T>
absl::optional<T> write_optional(bool has, T value) {
  return has ? absl::optional<T>(std::move(value)) : absl::nullopt;
}

std::vector<CodecParameter> from_map(const std::map<std::string, std::string>& map) {
  std::vector<CodecParameter> pairs;
  for (const auto& [key, value] : map) pairs.push_back({key, value});
  return pairs;
}

std::map<std::string, std::string> to_map(std::vector<CodecParameter> pairs) {
  std::map<std::string, std::string> map;
  // A repeated key keeps its first value.
  for (auto& pair : pairs) map.emplace(std::move(pair.key), std::move(pair.value));
  return map;
}

RtcpFeedback from_webrtc(const ::webrtc::RtcpFeedback& feedback) {
  RtcpFeedback record;
  record.feedback_type = static_cast<int32_t>(feedback.type);
  record.has_message_type = feedback.message_type.has_value();
  record.message_type =
      static_cast<int32_t>(feedback.message_type.value_or(::webrtc::RtcpFeedbackMessageType::GENERIC_NACK));
  if (!record.has_message_type) record.message_type = 0;
  return record;
}

::webrtc::RtcpFeedback to_webrtc(const RtcpFeedback& record) {
  ::webrtc::RtcpFeedback feedback;
  feedback.type = static_cast<::webrtc::RtcpFeedbackType>(record.feedback_type);
  if (record.has_message_type) {
    feedback.message_type = static_cast<::webrtc::RtcpFeedbackMessageType>(record.message_type);
  }
  return feedback;
}

RtpEncodingParameters from_webrtc(const ::webrtc::RtpEncodingParameters& encoding) {
  RtpEncodingParameters record;
  read_optional(encoding.ssrc, record.has_ssrc, record.ssrc);
  record.bitrate_priority = encoding.bitrate_priority;
  record.network_priority = static_cast<int32_t>(encoding.network_priority);
  read_optional(encoding.max_bitrate_bps, record.has_max_bitrate_bps, record.max_bitrate_bps);
  read_optional(encoding.min_bitrate_bps, record.has_min_bitrate_bps, record.min_bitrate_bps);
  read_optional(encoding.max_framerate, record.has_max_framerate, record.max_framerate);
  read_optional(encoding.num_temporal_layers, record.has_num_temporal_layers, record.num_temporal_layers);
  read_optional(encoding.scale_resolution_down_by, record.has_scale_resolution_down_by,
                record.scale_resolution_down_by);
  read_optional(encoding.scalability_mode, record.has_scalability_mode, record.scalability_mode);
  record.active = encoding.active;
  record.rid = encoding.rid;
  record.adaptive_ptime = encoding.adaptive_ptime;
  return record;
}

::webrtc::RtpEncodingParameters to_webrtc(RtpEncodingParameters record) {
  ::webrtc::RtpEncodingParameters encoding;
  encoding.ssrc = write_optional(record.has_ssrc, record.ssrc);
  encoding.bitrate_priority = record.bitrate_priority;
  encoding.network_priority = static_cast<::webrtc::Priority>(record.network_priority);
  encoding.max_bitrate_bps = write_optional(record.has_max_bitrate_bps, record.max_bitrate_bps);
  encoding.min_bitrate_bps = write_optional(record.has_min_bitrate_bps, record.min_bitrate_bps);
  encoding.max_framerate = write_optional(record.has_max_framerate, record.max_framerate);
  encoding.num_temporal_layers = write_optional(record.has_num_temporal_layers, record.num_temporal_layers);
  encoding.scale_resolution_down_by =
      write_optional(record.has_scale_resolution_down_by, record.scale_resolution_down_by);
  encoding.scalability_mode = write_optional(record.has_scalability_mode, cut_at_zero(record.scalability_mode));
  encoding.active = record.active;
  encoding.rid = cut_at_zero(record.rid);
  encoding.adaptive_ptime = record.adaptive_ptime;
  return encoding;
}

}  // namespace

::webrtc::RtpParameters to_webrtc(RtpParameters record) {
  ::webrtc::RtpParameters parameters;
  parameters.transaction_id = cut_at_zero(record.transaction_id);
  parameters.mid = cut_at_zero(record.mid);
  for (auto& codec_record : record.codecs) {
    ::webrtc::RtpCodecParameters codec;
    codec.name = cut_at_zero(codec_record.name);
    codec.kind = static_cast<cricket::MediaType>(codec_record.kind);
    codec.payload_type = codec_record.payload_type;
    codec.clock_rate = write_optional(codec_record.has_clock_rate, codec_record.clock_rate);
    codec.num_channels = write_optional(codec_record.has_num_channels, codec_record.num_channels);
    for (const auto& feedback : codec_record.rtcp_feedback) {
      codec.rtcp_feedback.push_back(to_webrtc(feedback));
    }
    codec.parameters = to_map(std::move(codec_record.parameters));
    parameters.codecs.push_back(std::move(codec));
  }
  for (auto& extension : record.header_extensions) {
    parameters.header_extensions.emplace_back(cut_at_zero(extension.uri), extension.id, extension.encrypted);
  }
  for (auto& encoding : record.encodings) parameters.encodings.push_back(to_webrtc(encoding));
  parameters.rtcp.ssrc = write_optional(record.rtcp.has_ssrc, record.rtcp.ssrc);
  parameters.rtcp.cname = cut_at_zero(record.rtcp.cname);
  parameters.rtcp.reduced_size = record.rtcp.reduced_size;
  parameters.rtcp.mux = record.rtcp.mux;
  if (record.has_degradation_preference) {
    parameters.degradation_preference = static_cast<::webrtc::DegradationPreference>(record.degradation_preference);
  }
  return parameters;
}

RtpParameters from_webrtc(const ::webrtc::RtpParameters& parameters) {
  RtpParameters record;
  record.transaction_id = parameters.transaction_id;
  record.mid = parameters.mid;
  for (const auto& codec : parameters.codecs) {
    RtpCodecParameters codec_record;
    codec_record.mime_type = mime_type_of(codec.kind, codec.name);
    codec_record.name = codec.name;
    codec_record.kind = static_cast<int32_t>(codec.kind);
    codec_record.payload_type = codec.payload_type;
    read_optional(codec.clock_rate, codec_record.has_clock_rate, codec_record.clock_rate);
    read_optional(codec.num_channels, codec_record.has_num_channels, codec_record.num_channels);
    for (const auto& feedback : codec.rtcp_feedback) {
      codec_record.rtcp_feedback.push_back(from_webrtc(feedback));
    }
    codec_record.parameters = from_map(codec.parameters);
    record.codecs.push_back(std::move(codec_record));
  }
  for (const auto& extension : parameters.header_extensions) {
    record.header_extensions.push_back({extension.uri, extension.id, extension.encrypt});
  }
  for (const auto& encoding : parameters.encodings) {
    record.encodings.push_back(from_webrtc(encoding));
  }
  read_optional(parameters.rtcp.ssrc, record.rtcp.has_ssrc, record.rtcp.ssrc);
  record.rtcp.cname = parameters.rtcp.cname;
  record.rtcp.reduced_size = parameters.rtcp.reduced_size;
  record.rtcp.mux = parameters.rtcp.mux;
  record.has_degradation_preference = parameters.degradation_preference.has_value();
  record.degradation_preference =
      static_cast<int32_t>(parameters.degradation_preference.value_or(::webrtc::DegradationPreference::DISABLED));
  return record;
}

::webrtc::RtpCodecCapability to_webrtc(RtpCodecCapability record) {
  ::webrtc::RtpCodecCapability capability;
  capability.name = cut_at_zero(record.name);
  capability.kind = static_cast<cricket::MediaType>(record.kind);
  capability.clock_rate = write_optional(record.has_clock_rate, record.clock_rate);
  capability.preferred_payload_type = write_optional(record.has_preferred_payload_type, record.preferred_payload_type);
  capability.num_channels = write_optional(record.has_num_channels, record.num_channels);
  for (const auto& feedback : record.rtcp_feedback) {
    capability.rtcp_feedback.push_back(to_webrtc(feedback));
  }
  capability.parameters = to_map(std::move(record.parameters));
  return capability;
}

RtpCodecCapability from_webrtc(const ::webrtc::RtpCodecCapability& capability) {
  RtpCodecCapability record;
  record.mime_type = mime_type_of(capability.kind, capability.name);
  record.name = capability.name;
  record.kind = static_cast<int32_t>(capability.kind);
  read_optional(capability.clock_rate, record.has_clock_rate, record.clock_rate);
  read_optional(capability.preferred_payload_type, record.has_preferred_payload_type, record.preferred_payload_type);
  read_optional(capability.num_channels, record.has_num_channels, record.num_channels);
  for (const auto& feedback : capability.rtcp_feedback) {
    record.rtcp_feedback.push_back(from_webrtc(feedback));
  }
  record.parameters = from_map(capability.parameters);
  return record;
}

RtpCapabilities from_webrtc(const ::webrtc::RtpCapabilities& capabilities) {
  RtpCapabilities record;
  for (const auto& codec : capabilities.codecs) record.codecs.push_back(from_webrtc(codec));
  for (const auto& extension : capabilities.header_extensions) {
    RtpHeaderExtensionCapability extension_record;
    extension_record.uri = extension.uri;
    read_optional(extension.preferred_id, extension_record.has_preferred_id, extension_record.preferred_id);
    extension_record.preferred_encrypt = extension.preferred_encrypt;
    extension_record.direction = static_cast<int32_t>(extension.direction);
    record.header_extensions.push_back(std::move(extension_record));
  }
  for (const auto mechanism : capabilities.fec) record.fec.push_back(static_cast<int32_t>(mechanism));
  return record;
}

::webrtc::RtpTransceiverInit to_webrtc(RtpTransceiverInit record) {
  ::webrtc::RtpTransceiverInit init;
  init.direction = static_cast<::webrtc::RtpTransceiverDirection>(record.direction);
  for (auto& stream_id : record.stream_ids) init.stream_ids.push_back(std::move(stream_id));
  for (auto& encoding : record.send_encodings) init.send_encodings.push_back(to_webrtc(encoding));
  return init;
}

}  // namespace rtc_glue
