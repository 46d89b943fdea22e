#include "rtc_binding/native/rtp_parameters.h"

#include <limits>

namespace rtc_binding::native {

std::string_view debug_text(RtpTransceiverDirection direction) {
  static constexpr std::string_view names[] = {"SendRecv", "SendOnly", "RecvOnly", "Inactive", "Stopped"};
  return names[static_cast<size_t>(direction)];
}

RtpTransceiverDirection rtp_transceiver_direction::from_glue(int32_t value) {
  return enum_from_glue<RtpTransceiverDirection>(value, 5, "RtpTransceiverDirection");
}

Priority priority::from_glue(int32_t value) { return enum_from_glue<Priority>(value, 4, "Priority"); }

namespace {

template <class T>
std::pair<bool, T> flag(const std::optional<T>& value) {
  return {value.has_value(), value.value_or(T{})};
}

// The glue holds these as signed 32-bit: values beyond its range saturate instead of wrapping
// (a bit rate above 2^31 - 1 would otherwise arrive negative).
int32_t saturate(uint64_t value) {
  return value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                            : static_cast<int32_t>(value);
}

rtc_glue::RtpEncodingParameters encoding_to_glue(RtpEncodingParameters encoding) {
  rtc_glue::RtpEncodingParameters glue;
  std::tie(glue.has_ssrc, glue.ssrc) = flag(encoding.ssrc);
  glue.bitrate_priority = encoding.bitrate_priority;
  glue.network_priority = static_cast<int32_t>(encoding.priority);
  glue.has_max_bitrate_bps = encoding.max_bitrate.has_value();
  glue.max_bitrate_bps = encoding.max_bitrate ? saturate(*encoding.max_bitrate) : 0;
  std::tie(glue.has_min_bitrate_bps, glue.min_bitrate_bps) = flag(encoding.min_bitrate);
  std::tie(glue.has_max_framerate, glue.max_framerate) = flag(encoding.max_framerate);
  std::tie(glue.has_num_temporal_layers, glue.num_temporal_layers) = flag(encoding.num_temporal_layers);
  std::tie(glue.has_scale_resolution_down_by, glue.scale_resolution_down_by) = flag(encoding.scale_resolution_down_by);
  glue.has_scalability_mode = encoding.scalability_mode.has_value();
  glue.scalability_mode = std::move(encoding.scalability_mode).value_or("");
  glue.active = encoding.active;
  glue.rid = std::move(encoding.rid);
  glue.adaptive_ptime = encoding.adaptive_ptime;
  return glue;
}

template <class T, class U>
std::optional<T> present(bool has, U value) {
  return has ? std::optional<T>(static_cast<T>(value)) : std::nullopt;
}

RtpEncodingParameters encoding_from_glue(rtc_glue::RtpEncodingParameters glue) {
  RtpEncodingParameters encoding;
  encoding.priority = priority::from_glue(glue.network_priority);
  encoding.max_bitrate = present<uint64_t>(glue.has_max_bitrate_bps, static_cast<int64_t>(glue.max_bitrate_bps));
  encoding.ssrc = present<uint32_t>(glue.has_ssrc, glue.ssrc);
  encoding.max_framerate = present<double>(glue.has_max_framerate, glue.max_framerate);
  encoding.scale_resolution_down_by = present<double>(glue.has_scale_resolution_down_by, glue.scale_resolution_down_by);
  if (glue.has_scalability_mode) encoding.scalability_mode = std::move(glue.scalability_mode);
  encoding.active = glue.active;
  encoding.rid = std::move(glue.rid);
  encoding.bitrate_priority = glue.bitrate_priority;
  encoding.min_bitrate = present<int32_t>(glue.has_min_bitrate_bps, glue.min_bitrate_bps);
  encoding.num_temporal_layers = present<int32_t>(glue.has_num_temporal_layers, glue.num_temporal_layers);
  encoding.adaptive_ptime = glue.adaptive_ptime;
  return encoding;
}

std::string pairs_to_fmtp(const std::vector<rtc_glue::CodecParameter>& pairs) {
  std::string line;
  for (const auto& pair : pairs) {
    if (!line.empty() || &pair != &pairs.front()) line += ';';
    line += pair.key.empty() ? pair.value : pair.key + "=" + pair.value;
  }
  return line;
}

}  // namespace

std::vector<rtc_glue::CodecParameter> rtp_codec_capability::fmtp_to_pairs(std::string_view line) {
  std::vector<rtc_glue::CodecParameter> pairs;
  size_t start = 0;
  while (true) {
    const size_t end = line.find(';', start);
    const std::string_view item = line.substr(start, end == std::string_view::npos ? end : end - start);
    // Values may themselves hold "=" (base64 in sprop-parameter-sets): split at the first only.
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      pairs.push_back({"", std::string(item)});
    } else {
      pairs.push_back({std::string(item.substr(0, equals)), std::string(item.substr(equals + 1))});
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pairs;
}

std::vector<rtc_glue::RtpEncodingParameters> rtp_encoding_parameters::to_glue(
    std::vector<RtpEncodingParameters> encodings) {
  std::vector<rtc_glue::RtpEncodingParameters> result;
  for (auto& encoding : encodings) result.push_back(encoding_to_glue(std::move(encoding)));
  return result;
}

std::vector<rtc_glue::RtpCodecCapability> rtp_codec_capability::to_glue(std::vector<RtpCodecCapability> codecs) {
  std::vector<rtc_glue::RtpCodecCapability> result;
  for (auto& codec : codecs) {
    rtc_glue::RtpCodecCapability glue;
    const size_t slash = codec.mime_type.find('/');
    if (slash == std::string::npos) fatal("invalid media type");
    const std::string kind = codec.mime_type.substr(0, slash);
    if (kind == "audio") {
      glue.kind = 0;
    } else if (kind == "video") {
      glue.kind = 1;
    } else {
      fatal("invalid media type");
    }
    const size_t next = codec.mime_type.find('/', slash + 1);
    glue.name = codec.mime_type.substr(slash + 1, next == std::string::npos ? next : next - slash - 1);
    glue.has_clock_rate = codec.clock_rate.has_value();
    glue.clock_rate = codec.clock_rate ? saturate(*codec.clock_rate) : 0;
    std::tie(glue.has_num_channels, glue.num_channels) =
        std::pair{codec.channels.has_value(), static_cast<int32_t>(codec.channels.value_or(0))};
    if (codec.sdp_fmtp_line) glue.parameters = fmtp_to_pairs(*codec.sdp_fmtp_line);
    result.push_back(std::move(glue));
  }
  return result;
}

RtpCapabilities rtp_capabilities::from_glue(rtc_glue::RtpCapabilities capabilities) {
  RtpCapabilities result;
  for (auto& glue : capabilities.codecs) {
    RtpCodecCapability codec;
    codec.mime_type = std::move(glue.mime_type);
    codec.clock_rate = present<uint64_t>(glue.has_clock_rate, static_cast<int64_t>(glue.clock_rate));
    codec.channels = present<uint16_t>(glue.has_num_channels, glue.num_channels);
    if (!glue.parameters.empty()) codec.sdp_fmtp_line = pairs_to_fmtp(glue.parameters);
    result.codecs.push_back(std::move(codec));
  }
  for (auto& glue : capabilities.header_extensions) {
    result.header_extensions.push_back({std::move(glue.uri), rtp_transceiver_direction::from_glue(glue.direction)});
  }
  return result;
}

rtc_glue::RtpParameters rtp_parameters::to_glue(RtpParameters parameters) {
  rtc_glue::RtpParameters glue;
  glue.transaction_id = std::move(parameters.transaction_id);
  glue.mid = std::move(parameters.mid);
  for (auto& codec : parameters.codecs) {
    rtc_glue::RtpCodecParameters glue_codec;
    glue_codec.mime_type = std::move(codec.mime_type);
    glue_codec.name = std::move(codec.name);
    glue_codec.kind = codec.kind;
    glue_codec.payload_type = codec.payload_type;
    glue_codec.has_clock_rate = codec.clock_rate.has_value();
    glue_codec.clock_rate = codec.clock_rate ? saturate(*codec.clock_rate) : 0;
    glue_codec.has_num_channels = codec.channels.has_value();
    glue_codec.num_channels = codec.channels.value_or(0);
    for (const auto& feedback : codec.rtcp_feedback) {
      glue_codec.rtcp_feedback.push_back(
          {feedback.feedback_type, feedback.message_type.has_value(), feedback.message_type.value_or(0)});
    }
    for (auto& [key, value] : codec.parameters) {
      glue_codec.parameters.push_back({std::move(key), std::move(value)});
    }
    glue.codecs.push_back(std::move(glue_codec));
  }
  for (auto& extension : parameters.header_extensions) {
    glue.header_extensions.push_back({std::move(extension.uri), extension.id, extension.encrypted});
  }
  glue.encodings = rtp_encoding_parameters::to_glue(std::move(parameters.encodings));
  glue.rtcp.cname = std::move(parameters.rtcp.cname);
  std::tie(glue.rtcp.has_ssrc, glue.rtcp.ssrc) = flag(parameters.rtcp.ssrc);
  glue.rtcp.reduced_size = parameters.rtcp.reduced_size;
  glue.rtcp.mux = parameters.rtcp.mux;
  std::tie(glue.has_degradation_preference, glue.degradation_preference) = flag(parameters.degradation_preference);
  return glue;
}

RtpParameters rtp_parameters::from_glue(rtc_glue::RtpParameters glue) {
  RtpParameters parameters;
  parameters.transaction_id = std::move(glue.transaction_id);
  parameters.mid = std::move(glue.mid);
  for (auto& glue_codec : glue.codecs) {
    RtpCodecParameters codec;
    codec.mime_type = std::move(glue_codec.mime_type);
    codec.name = std::move(glue_codec.name);
    codec.kind = glue_codec.kind;
    codec.payload_type = static_cast<uint8_t>(glue_codec.payload_type);
    codec.clock_rate = present<uint64_t>(glue_codec.has_clock_rate, static_cast<int64_t>(glue_codec.clock_rate));
    codec.channels = present<uint16_t>(glue_codec.has_num_channels, glue_codec.num_channels);
    for (const auto& feedback : glue_codec.rtcp_feedback) {
      codec.rtcp_feedback.push_back(
          {feedback.feedback_type, present<int32_t>(feedback.has_message_type, feedback.message_type)});
    }
    for (auto& pair : glue_codec.parameters) {
      codec.parameters.emplace_back(std::move(pair.key), std::move(pair.value));
    }
    parameters.codecs.push_back(std::move(codec));
  }
  for (auto& extension : glue.header_extensions) {
    parameters.header_extensions.push_back({std::move(extension.uri), extension.id, extension.encrypted});
  }
  for (auto& encoding : glue.encodings) {
    parameters.encodings.push_back(encoding_from_glue(std::move(encoding)));
  }
  parameters.rtcp.cname = std::move(glue.rtcp.cname);
  parameters.rtcp.ssrc = present<uint32_t>(glue.rtcp.has_ssrc, glue.rtcp.ssrc);
  parameters.rtcp.reduced_size = glue.rtcp.reduced_size;
  parameters.rtcp.mux = glue.rtcp.mux;
  parameters.degradation_preference = present<int32_t>(glue.has_degradation_preference, glue.degradation_preference);
  return parameters;
}

rtc_glue::RtpTransceiverInit rtp_transceiver_init::to_glue(RtpTransceiverInit init) {
  rtc_glue::RtpTransceiverInit glue;
  glue.direction = static_cast<int32_t>(init.direction);
  glue.stream_ids = std::move(init.stream_ids);
  glue.send_encodings = rtp_encoding_parameters::to_glue(std::move(init.send_encodings));
  return glue;
}

}  // namespace rtc_binding::native
