// Peer connections and their events.
#pragma once

#include "rtc_binding/core.h"
#include "rtc_binding/data_channel.h"
#include "rtc_binding/media_stream_track.h"
#include "rtc_binding/rtp_parameters.h"
#include "rtc_binding/rtp_sender.h"
#include "rtc_binding/rtp_transceiver.h"
#include "rtc_binding/session_description.h"
#include "rtc_binding/native/peer_connection.h"

namespace quorin::rtc_binding {

using native::AnswerOptions;
using native::ContinualGatheringPolicy;
using native::debug;
using native::display;
using native::IceCandidateError;
using native::IceConnectionState;
using native::IceGatheringState;
using native::IceServer;
using native::IceTransportsType;
using native::OfferOptions;
using native::PeerConnection;
using native::PeerConnectionState;
using native::RtcConfiguration;
using native::SignalingState;
using native::TrackEvent;

namespace peer_connection = native::peer_connection;
namespace signaling_state = native::signaling_state;
namespace peer_connection_state = native::peer_connection_state;

}  // namespace quorin::rtc_binding
