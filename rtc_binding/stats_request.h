// Statistics requests of peer connections and senders, and the typed records of their reports.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/peer_connection.h"
#include "rtc_binding/rtp_sender.h"
#include "rtc_binding/native/stats_request.h"

namespace quorin::rtc_binding {

using native::debug;
using native::display;
using native::PendingStats;
using native::RtcStats;
using native::StatsResult;
using native::wire_string;

using native::CandidatePairStats;
using native::CertificateStats;
using native::CodecStats;
using native::DataChannelStats;
using native::InboundRtpStats;
using native::LocalCandidateStats;
using native::MediaPlayoutStats;
using native::MediaSourceStats;
using native::OutboundRtpStats;
using native::PeerConnectionStats;
using native::RemoteCandidateStats;
using native::RemoteInboundRtpStats;
using native::RemoteOutboundRtpStats;
using native::StreamStats;
using native::Track;
using native::TransportStats;

using native::DataChannelState;
using native::DtlsRole;
using native::DtlsTransportState;
using native::IceCandidatePairState;
using native::IceCandidateType;
using native::IceRole;
using native::IceServerTransportProtocol;
using native::IceTcpCandidateType;
using native::IceTransportState;
using native::QualityLimitationReason;

namespace peer_connection = native::peer_connection;
namespace rtp_sender = native::rtp_sender;
namespace stats_request = native::stats_request;
namespace stats_dict = native::stats_dict;

}  // namespace quorin::rtc_binding
