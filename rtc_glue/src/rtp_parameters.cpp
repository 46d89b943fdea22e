/*
 * Converts RTP parameters, codec capabilities and transceiver options between libwebrtc's
 * structures and the bridge's records. The public `to_webrtc` and `from_webrtc` overloads walk a
 * record's lists and hand feedback and encodings to the overloads in the anonymous namespace,
 * which lean on the small helpers above them for optionals, integer ranges and text. No state is
 * kept between calls. The overloads towards libwebrtc that take a record by value may move its
 * strings and lists out, so a caller passes a copy or gives the record up.
 */
#include "rtc_glue/src/rtp_parameters.h"

#include <limits>
#include <map>

namespace quorin::rtc_glue {
namespace {

// Without a zero `find` gives npos and `substr` keeps the whole text; "ab\0cd" becomes "ab".
std::string cut_at_zero(const std::string& text) { return text.substr(0, text.find('\0')); }

// A kind outside the three keeps the slash with nothing before it, "/name". Read back as a
// capability, that has an empty kind and becomes MEDIA_TYPE_UNSUPPORTED.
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

// libwebrtc holds these as int: values beyond its range saturate instead of wrapping (a bit rate
// above 2^31 - 1 would otherwise arrive negative).
absl::optional<int> saturated(const std::optional<uint64_t>& value) {
  // Absent stays absent and is not turned into 0, which would be a real limit.
  if (!value) return absl::nullopt;
  // The comparison is made in 64 bits, before narrowing: 3000000000 gives 2147483647, while
  // 2500000 passes unchanged.
  constexpr auto most = static_cast<uint64_t>(std::numeric_limits<int>::max());
  return *value > most ? std::numeric_limits<int>::max() : static_cast<int>(*value);
}

// A signed libwebrtc count read as the record's unsigned one: sign-extended, then narrowed.
template <class T>
std::optional<T> unsigned_of(const absl::optional<int>& value) {
  if (!value) return std::nullopt;
  // A negative count therefore turns into a large one: -1 reads as 18446744073709551615 in a
  // uint64_t and as 65535 in a uint16_t.
  return static_cast<T>(static_cast<int64_t>(*value));
}

// The caller names the target type and the source type is deduced. The cast checks no range, so
// values that may exceed an int, such as the maximum bit rate and the clock rate, go through
// `saturated` instead.
template <class T, class U>
absl::optional<T> to_absl(const std::optional<U>& value) {
  return value ? absl::optional<T>(static_cast<T>(*value)) : absl::nullopt;
}

// The same cast in the reading direction; it serves numbers, enumerations and the scalability
// mode's string alike.
template <class T, class U>
std::optional<T> from_absl(const absl::optional<U>& value) {
  return value ? std::optional<T>(static_cast<T>(*value)) : std::nullopt;
}

// A std::map iterates in key order, so the pairs come out sorted by key, whatever order they were
// first given in.
std::vector<std::pair<std::string, std::string>> pairs_of(const std::map<std::string, std::string>& map) {
  return {map.begin(), map.end()};
}

// Taking the pairs by value lets keys and values be moved into the map. From "a=1;a=2" the map
// holds a=1.
std::map<std::string, std::string> to_map(std::vector<std::pair<std::string, std::string>> pairs) {
  std::map<std::string, std::string> map;
  // A repeated key keeps its first value.
  for (auto& [key, value] : pairs) map.emplace(std::move(key), std::move(value));
  return map;
}

// The pairs as an fmtp line: "key=value" items, or the value alone under an empty key, joined by ";".
std::string fmtp_of(const std::map<std::string, std::string>& map) {
  std::string line;
  for (const auto& [key, value] : map) {
    // `key` refers into the map itself, so comparing addresses finds the first entry without a
    // counter, and no ";" leads the line.
    if (&key != &map.begin()->first) line += ';';
    // The empty key sorts first: {"": "x", "apt": "96"} gives "x;apt=96". A key with an empty
    // value keeps its "=", as in "key=".
    line += key.empty() ? value : key + "=" + value;
  }
  return line;
}

RtcpFeedback from_webrtc(const ::webrtc::RtcpFeedback& feedback) {
  return {static_cast<int32_t>(feedback.type), from_absl<int32_t>(feedback.message_type)};
}

::webrtc::RtcpFeedback to_webrtc(const RtcpFeedback& record) {
  ::webrtc::RtcpFeedback feedback;
  // Both enumerations are plain integers in the record and are cast back as they stand, so they
  // must be libwebrtc's own numbers.
  feedback.type = static_cast<::webrtc::RtcpFeedbackType>(record.feedback_type);
  feedback.message_type = to_absl<::webrtc::RtcpFeedbackMessageType>(record.message_type);
  return feedback;
}

// The priority is carried as libwebrtc's number; the binding layer checks it against its table.
RtpEncodingParameters from_webrtc(const ::webrtc::RtpEncodingParameters& encoding) {
  RtpEncodingParameters record;
  record.ssrc = from_absl<uint32_t>(encoding.ssrc);
  record.priority = static_cast<Priority>(static_cast<int32_t>(encoding.network_priority));
  // The maximum is read as unsigned, while the minimum below stays a signed 32-bit value.
  record.max_bitrate = unsigned_of<uint64_t>(encoding.max_bitrate_bps);
  record.max_framerate = from_absl<double>(encoding.max_framerate);
  record.scale_resolution_down_by = from_absl<double>(encoding.scale_resolution_down_by);
  record.scalability_mode = from_absl<std::string>(encoding.scalability_mode);
  record.active = encoding.active;
  record.rid = encoding.rid;
  record.bitrate_priority = encoding.bitrate_priority;
  record.min_bitrate = from_absl<int32_t>(encoding.min_bitrate_bps);
  record.num_temporal_layers = from_absl<int32_t>(encoding.num_temporal_layers);
  record.adaptive_ptime = encoding.adaptive_ptime;
  return record;
}

::webrtc::RtpEncodingParameters to_webrtc(RtpEncodingParameters record) {
  ::webrtc::RtpEncodingParameters encoding;
  encoding.ssrc = to_absl<uint32_t>(record.ssrc);
  encoding.bitrate_priority = record.bitrate_priority;
  encoding.network_priority = static_cast<::webrtc::Priority>(record.priority);
  // Only the maximum is clamped to the int range; the minimum on the next line is cast as it is.
  encoding.max_bitrate_bps = saturated(record.max_bitrate);
  encoding.min_bitrate_bps = to_absl<int>(record.min_bitrate);
  encoding.max_framerate = to_absl<double>(record.max_framerate);
  encoding.num_temporal_layers = to_absl<int>(record.num_temporal_layers);
  encoding.scale_resolution_down_by = to_absl<double>(record.scale_resolution_down_by);
  // Without a mode the field keeps its absent default. The optional is opened first because
  // `cut_at_zero` works on a plain string.
  if (record.scalability_mode) encoding.scalability_mode = cut_at_zero(*record.scalability_mode);
  encoding.active = record.active;
  encoding.rid = cut_at_zero(record.rid);
  encoding.adaptive_ptime = record.adaptive_ptime;
  return encoding;
}

}  // namespace

// One pass over the line that yields at least one pair: an empty line gives a single pair of two
// empty strings, and "a=1;" gives ("a", "1") and then an empty pair. Spaces are kept, so "a=1;
// b=2" has " b" as its second key.
std::vector<std::pair<std::string, std::string>> fmtp_to_pairs(std::string_view line) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t start = 0;
  while (true) {
    const size_t end = line.find(';', start);
    // For the last item npos is passed on as the length, which `substr` reads as everything up to
    // the end.
    const std::string_view item = line.substr(start, end == std::string_view::npos ? end : end - start);
    // Values may themselves hold "=" (base64 in sprop-parameter-sets): split at the first only.
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      // An item without "=", such as "0-15", goes under the empty key, the form that `fmtp_of`
      // writes back as the value alone.
      pairs.emplace_back("", std::string(item));
    } else {
      // "k=ab==" becomes key "k" and value "ab==".
      pairs.emplace_back(std::string(item.substr(0, equals)), std::string(item.substr(equals + 1)));
    }
    // The check comes after the item is stored; made earlier, it would lose the last item, which
    // has no ";" behind it.
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pairs;
}

::webrtc::RtpParameters to_webrtc(RtpParameters record) {
  ::webrtc::RtpParameters parameters;
  // libwebrtc's SetParameters compares this id with the one from the latest GetParameters, so it
  // has to come back as it was handed out.
  parameters.transaction_id = cut_at_zero(record.transaction_id);
  parameters.mid = cut_at_zero(record.mid);
  // The mime type is libwebrtc's to derive: the codec is named by its name and kind.
  for (auto& codec_record : record.codecs) {
    ::webrtc::RtpCodecParameters codec;
    codec.name = cut_at_zero(codec_record.name);
    codec.kind = static_cast<cricket::MediaType>(codec_record.kind);
    codec.payload_type = codec_record.payload_type;
    codec.clock_rate = saturated(codec_record.clock_rate);
    codec.num_channels = to_absl<int>(codec_record.channels);
    for (const auto& feedback : codec_record.rtcp_feedback) codec.rtcp_feedback.push_back(to_webrtc(feedback));
    // Consumes the codec record's pairs; they must not be read after this.
    codec.parameters = to_map(std::move(codec_record.parameters));
    parameters.codecs.push_back(std::move(codec));
  }
  for (auto& extension : record.header_extensions) {
    parameters.header_extensions.emplace_back(cut_at_zero(extension.uri), extension.id, extension.encrypted);
  }
  for (auto& encoding : record.encodings) parameters.encodings.push_back(to_webrtc(std::move(encoding)));
  parameters.rtcp.ssrc = to_absl<uint32_t>(record.rtcp.ssrc);
  parameters.rtcp.cname = cut_at_zero(record.rtcp.cname);
  parameters.rtcp.reduced_size = record.rtcp.reduced_size;
  parameters.rtcp.mux = record.rtcp.mux;
  parameters.degradation_preference = to_absl<::webrtc::DegradationPreference>(record.degradation_preference);
  return parameters;
}

// Builds a record that owns copies of all its text, so it stays valid after `parameters` is gone.
RtpParameters from_webrtc(const ::webrtc::RtpParameters& parameters) {
  RtpParameters record;
  record.transaction_id = parameters.transaction_id;
  record.mid = parameters.mid;
  for (const auto& codec : parameters.codecs) {
    RtpCodecParameters codec_record;
    // Derived for the reader only: the way back uses name and kind, so a changed mime type in
    // these records has no effect there.
    codec_record.mime_type = mime_type_of(codec.kind, codec.name);
    codec_record.name = codec.name;
    codec_record.kind = static_cast<int32_t>(codec.kind);
    // An RTP payload type has seven bits, 0 to 127, so a valid one fits the narrower type.
    codec_record.payload_type = static_cast<uint8_t>(codec.payload_type);
    codec_record.clock_rate = unsigned_of<uint64_t>(codec.clock_rate);
    codec_record.channels = unsigned_of<uint16_t>(codec.num_channels);
    for (const auto& feedback : codec.rtcp_feedback) codec_record.rtcp_feedback.push_back(from_webrtc(feedback));
    codec_record.parameters = pairs_of(codec.parameters);
    record.codecs.push_back(std::move(codec_record));
  }
  for (const auto& extension : parameters.header_extensions) {
    record.header_extensions.push_back({extension.uri, extension.id, extension.encrypt});
  }
  for (const auto& encoding : parameters.encodings) record.encodings.push_back(from_webrtc(encoding));
  record.rtcp.cname = parameters.rtcp.cname;
  record.rtcp.ssrc = from_absl<uint32_t>(parameters.rtcp.ssrc);
  record.rtcp.reduced_size = parameters.rtcp.reduced_size;
  record.rtcp.mux = parameters.rtcp.mux;
  record.degradation_preference = from_absl<int32_t>(parameters.degradation_preference);
  return record;
}

// The binding layer lets only "audio/<name>" and "video/<name>" through; the name ends at the
// next "/".
::webrtc::RtpCodecCapability to_webrtc(RtpCodecCapability record) {
  ::webrtc::RtpCodecCapability capability;
  // The views below point into `record`, which must stay unmodified until the name has been copied
  // out.
  const std::string_view mime_type = record.mime_type;
  const size_t slash = mime_type.find('/');
  // Without a slash this is the whole text, so "audio" alone gives the audio kind and an empty
  // name.
  const std::string_view kind = mime_type.substr(0, slash);
  // The comparison is case-sensitive: "Audio/opus" ends up as MEDIA_TYPE_UNSUPPORTED.
  capability.kind = kind == "audio"   ? cricket::MEDIA_TYPE_AUDIO
                    : kind == "video" ? cricket::MEDIA_TYPE_VIDEO
                                      : cricket::MEDIA_TYPE_UNSUPPORTED;
  if (slash != std::string_view::npos) {
    const std::string_view rest = mime_type.substr(slash + 1);
    // For "audio/opus/x" `rest` is "opus/x" and the name "opus".
    capability.name = cut_at_zero(std::string(rest.substr(0, rest.find('/'))));
  }
  capability.clock_rate = saturated(record.clock_rate);
  capability.num_channels = to_absl<int>(record.channels);
  // An absent line leaves the parameters empty, while a present but empty one adds a single entry
  // with empty key and value.
  if (record.sdp_fmtp_line) capability.parameters = to_map(fmtp_to_pairs(*record.sdp_fmtp_line));
  return capability;
}

RtpCodecCapability from_webrtc(const ::webrtc::RtpCodecCapability& capability) {
  RtpCodecCapability record;
  record.mime_type = mime_type_of(capability.kind, capability.name);
  record.clock_rate = unsigned_of<uint64_t>(capability.clock_rate);
  record.channels = unsigned_of<uint16_t>(capability.num_channels);
  // The line stays absent when there are no parameters, so a reader can tell that from an empty
  // line. {"minptime": "10", "useinbandfec": "1"} gives "minptime=10;useinbandfec=1".
  if (!capability.parameters.empty()) record.sdp_fmtp_line = fmtp_of(capability.parameters);
  return record;
}

// Directions are carried as libwebrtc's numbers; the binding layer checks them against its table.
RtpCapabilities from_webrtc(const ::webrtc::RtpCapabilities& capabilities) {
  RtpCapabilities record;
  for (const auto& codec : capabilities.codecs) record.codecs.push_back(from_webrtc(codec));
  for (const auto& extension : capabilities.header_extensions) {
    record.header_extensions.push_back(
        {extension.uri, static_cast<RtpTransceiverDirection>(static_cast<int32_t>(extension.direction))});
  }
  return record;
}

::webrtc::RtpTransceiverInit to_webrtc(RtpTransceiverInit record) {
  ::webrtc::RtpTransceiverInit init;
  init.direction = static_cast<::webrtc::RtpTransceiverDirection>(record.direction);
  // Stream ids are moved over whole, without the cut at a zero that the encodings' text gets.
  for (auto& stream_id : record.stream_ids) init.stream_ids.push_back(std::move(stream_id));
  for (auto& encoding : record.send_encodings) init.send_encodings.push_back(to_webrtc(std::move(encoding)));
  return init;
}

}  // namespace quorin::rtc_glue
