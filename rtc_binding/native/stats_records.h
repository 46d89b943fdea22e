// The statistics records: the enumerations with their wire strings, the dictionaries made from the
// key tables, the sixteen records and the tagged union RtcStats.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "rtc_binding/native/stats_keys.h"

namespace quorin::rtc_binding::native {

enum class QualityLimitationReason : uint8_t { none, cpu, bandwidth, other };
enum class DataChannelState : uint8_t { connecting, open, closing, closed };
enum class IceRole : uint8_t { unknown, controlling, controlled };
enum class DtlsRole : uint8_t { client, server, unknown };
enum class DtlsTransportState : uint8_t { new_, connecting, connected, closed, failed };
enum class IceTransportState : uint8_t { new_, checking, connected, completed, disconnected, failed, closed };
enum class IceCandidatePairState : uint8_t { frozen, waiting, in_progress, failed, succeeded };
enum class IceCandidateType : uint8_t { host, srflx, prflx, relay };
enum class IceServerTransportProtocol : uint8_t { udp, tcp, tls };
enum class IceTcpCandidateType : uint8_t { active, passive, so };

// The wire strings of an enumeration, in enumerator order.
template <class Enum>
struct WireStrings;
#define QUORIN_STATS_WIRE(Enum, ...)                                                \
  template <>                                                                       \
  struct WireStrings<Enum> {                                                        \
    static constexpr auto strings = std::to_array<std::string_view>({__VA_ARGS__}); \
  };
QUORIN_STATS_WIRE(QualityLimitationReason, "none", "cpu", "bandwidth", "other")
QUORIN_STATS_WIRE(DataChannelState, "connecting", "open", "closing", "closed")
QUORIN_STATS_WIRE(IceRole, "unknown", "controlling", "controlled")
QUORIN_STATS_WIRE(DtlsRole, "client", "server", "unknown")
QUORIN_STATS_WIRE(DtlsTransportState, "new", "connecting", "connected", "closed", "failed")
QUORIN_STATS_WIRE(IceTransportState, "new", "checking", "connected", "completed", "disconnected", "failed", "closed")
QUORIN_STATS_WIRE(IceCandidatePairState, "frozen", "waiting", "in-progress", "failed", "succeeded")
QUORIN_STATS_WIRE(IceCandidateType, "host", "srflx", "prflx", "relay")
QUORIN_STATS_WIRE(IceServerTransportProtocol, "udp", "tcp", "tls")
QUORIN_STATS_WIRE(IceTcpCandidateType, "active", "passive", "so")
#undef QUORIN_STATS_WIRE

template <class Enum>
constexpr std::string_view wire_string(Enum value) {
  return WireStrings<Enum>::strings[static_cast<size_t>(value)];
}

using DurationMap = std::map<std::string, double>;

// What a member holds when its key is absent: zero, empty, or the enumeration's named default.
template <class T>
T absent_value() {
  return T{};
}
template <>
inline DtlsRole absent_value<DtlsRole>() {
  return DtlsRole::unknown;
}

// The dictionaries, kept apart from the records that share their names.
namespace stats_dict {
#define QUORIN_STATS_MEMBER(member, key, type) type member = absent_value<type>();
#define QUORIN_STATS_DICTIONARY(Name, TABLE)      \
  struct Name {                                   \
    TABLE(QUORIN_STATS_MEMBER)                    \
    bool operator==(const Name&) const = default; \
  };
QUORIN_STATS_DICTIONARIES(QUORIN_STATS_DICTIONARY)
#undef QUORIN_STATS_DICTIONARY
#undef QUORIN_STATS_MEMBER
}  // namespace stats_dict

// Each record lists its dictionaries in decoding order; a key goes to the first that names it.
#define QUORIN_STATS_RECORD_EQ(Name) bool operator==(const Name&) const = default;

struct CodecStats {
  stats_dict::RtcStats rtc;
  stats_dict::CodecStats codec;
  static constexpr auto parts = std::tuple{&CodecStats::rtc, &CodecStats::codec};
  QUORIN_STATS_RECORD_EQ(CodecStats)
};
struct InboundRtpStats {
  stats_dict::RtcStats rtc;
  stats_dict::RtpStreamStats stream;
  stats_dict::ReceivedRtpStreamStats received;
  stats_dict::InboundRtpStreamStats inbound;
  static constexpr auto parts = std::tuple{&InboundRtpStats::rtc, &InboundRtpStats::stream, &InboundRtpStats::received,
                                           &InboundRtpStats::inbound};
  QUORIN_STATS_RECORD_EQ(InboundRtpStats)
};
struct OutboundRtpStats {
  stats_dict::RtcStats rtc;
  stats_dict::RtpStreamStats stream;
  stats_dict::SentRtpStreamStats sent;
  stats_dict::OutboundRtpStreamStats outbound;
  static constexpr auto parts = std::tuple{&OutboundRtpStats::rtc, &OutboundRtpStats::stream, &OutboundRtpStats::sent,
                                           &OutboundRtpStats::outbound};
  QUORIN_STATS_RECORD_EQ(OutboundRtpStats)
};
struct RemoteInboundRtpStats {
  stats_dict::RtcStats rtc;
  stats_dict::RtpStreamStats stream;
  stats_dict::ReceivedRtpStreamStats received;
  stats_dict::RemoteInboundRtpStreamStats remote_inbound;
  static constexpr auto parts = std::tuple{&RemoteInboundRtpStats::rtc, &RemoteInboundRtpStats::stream,
                                           &RemoteInboundRtpStats::received, &RemoteInboundRtpStats::remote_inbound};
  QUORIN_STATS_RECORD_EQ(RemoteInboundRtpStats)
};
struct RemoteOutboundRtpStats {
  stats_dict::RtcStats rtc;
  stats_dict::RtpStreamStats stream;
  stats_dict::SentRtpStreamStats sent;
  stats_dict::RemoteOutboundRtpStreamStats remote_outbound;
  static constexpr auto parts = std::tuple{&RemoteOutboundRtpStats::rtc, &RemoteOutboundRtpStats::stream,
                                           &RemoteOutboundRtpStats::sent, &RemoteOutboundRtpStats::remote_outbound};
  QUORIN_STATS_RECORD_EQ(RemoteOutboundRtpStats)
};
struct MediaSourceStats {
  stats_dict::RtcStats rtc;
  stats_dict::MediaSourceStats source;
  stats_dict::AudioSourceStats audio;
  stats_dict::VideoSourceStats video;
  static constexpr auto parts =
      std::tuple{&MediaSourceStats::rtc, &MediaSourceStats::source, &MediaSourceStats::audio, &MediaSourceStats::video};
  QUORIN_STATS_RECORD_EQ(MediaSourceStats)
};
struct MediaPlayoutStats {
  stats_dict::RtcStats rtc;
  stats_dict::AudioPlayoutStats playout;
  static constexpr auto parts = std::tuple{&MediaPlayoutStats::rtc, &MediaPlayoutStats::playout};
  QUORIN_STATS_RECORD_EQ(MediaPlayoutStats)
};
struct PeerConnectionStats {
  stats_dict::RtcStats rtc;
  stats_dict::PeerConnectionStats pc;
  static constexpr auto parts = std::tuple{&PeerConnectionStats::rtc, &PeerConnectionStats::pc};
  QUORIN_STATS_RECORD_EQ(PeerConnectionStats)
};
struct DataChannelStats {
  stats_dict::RtcStats rtc;
  stats_dict::DataChannelStats dc;
  static constexpr auto parts = std::tuple{&DataChannelStats::rtc, &DataChannelStats::dc};
  QUORIN_STATS_RECORD_EQ(DataChannelStats)
};
struct TransportStats {
  stats_dict::RtcStats rtc;
  stats_dict::TransportStats transport;
  static constexpr auto parts = std::tuple{&TransportStats::rtc, &TransportStats::transport};
  QUORIN_STATS_RECORD_EQ(TransportStats)
};
struct CandidatePairStats {
  stats_dict::RtcStats rtc;
  stats_dict::CandidatePairStats candidate_pair;
  static constexpr auto parts = std::tuple{&CandidatePairStats::rtc, &CandidatePairStats::candidate_pair};
  QUORIN_STATS_RECORD_EQ(CandidatePairStats)
};
struct LocalCandidateStats {
  stats_dict::RtcStats rtc;
  stats_dict::IceCandidateStats candidate;
  static constexpr auto parts = std::tuple{&LocalCandidateStats::rtc, &LocalCandidateStats::candidate};
  QUORIN_STATS_RECORD_EQ(LocalCandidateStats)
};
struct RemoteCandidateStats {
  stats_dict::RtcStats rtc;
  stats_dict::IceCandidateStats candidate;
  static constexpr auto parts = std::tuple{&RemoteCandidateStats::rtc, &RemoteCandidateStats::candidate};
  QUORIN_STATS_RECORD_EQ(RemoteCandidateStats)
};
struct CertificateStats {
  stats_dict::RtcStats rtc;
  stats_dict::CertificateStats certificate;
  static constexpr auto parts = std::tuple{&CertificateStats::rtc, &CertificateStats::certificate};
  QUORIN_STATS_RECORD_EQ(CertificateStats)
};
// "id" is taken by RtcStats first, so the dictionary's own "id" stays empty.
struct StreamStats {
  stats_dict::RtcStats rtc;
  stats_dict::StreamStats stream;
  static constexpr auto parts = std::tuple{&StreamStats::rtc, &StreamStats::stream};
  QUORIN_STATS_RECORD_EQ(StreamStats)
};
// The legacy "track" entry: no content is kept.
struct Track {
  static constexpr auto parts = std::tuple{};
  QUORIN_STATS_RECORD_EQ(Track)
};
#undef QUORIN_STATS_RECORD_EQ

// One entry of a report; the alternatives follow the order of `stats_tags`.
using RtcStats =
    std::variant<CodecStats, InboundRtpStats, OutboundRtpStats, RemoteInboundRtpStats, RemoteOutboundRtpStats,
                 MediaSourceStats, MediaPlayoutStats, PeerConnectionStats, DataChannelStats, TransportStats,
                 CandidatePairStats, LocalCandidateStats, RemoteCandidateStats, CertificateStats, StreamStats, Track>;

inline constexpr auto stats_tags = std::to_array<std::string_view>(
    {"codec", "inbound-rtp", "outbound-rtp", "remote-inbound-rtp", "remote-outbound-rtp", "media-source",
     "media-playout", "peer-connection", "data-channel", "transport", "candidate-pair", "local-candidate",
     "remote-candidate", "certificate", "stream", "track"});
static_assert(stats_tags.size() == std::variant_size_v<RtcStats>);

}  // namespace quorin::rtc_binding::native
