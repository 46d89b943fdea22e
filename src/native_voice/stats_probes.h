#pragma once
// The room's standard statistics condensed into the RTP part of the voice statistics.
#include <optional>

#include "records/native_voice_events.h"
#include "src/native_voice/session_room.h"

namespace quorin::native_voice {

// Walks the publisher's entries, then the subscriber's; the session part stays empty.
records::VoiceStats condense_rtp_stats(const room::StatsReport& report);

// The room's report within 2 s, condensed; none when no report came.
boost::asio::awaitable<std::optional<records::VoiceStats>> collect_rtp_stats(std::shared_ptr<SessionRoom> room);

// The RTP fields of `rtp` over the session fields of `session`.
records::VoiceStats with_session_part(records::VoiceStats rtp, const records::VoiceStats& session);

}  // namespace quorin::native_voice
