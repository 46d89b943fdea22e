#include "src/native_voice/stats_probes.h"

#include <algorithm>
#include <cmath>

#include "src/native_voice/deadline_race.h"

namespace quorin::native_voice {

namespace {

double number(const nlohmann::json& e, const char* key) {
  const auto found = e.find(key);
  return found != e.end() && found->is_number() ? found->get<double>() : 0.0;
}
std::uint64_t count(const nlohmann::json& e, const char* key) {
  const double v = number(e, key);
  return v > 0 ? static_cast<std::uint64_t>(v) : 0;
}
std::int64_t signed_count(const nlohmann::json& e, const char* key) {
  return static_cast<std::int64_t>(number(e, key));
}
bool is(const nlohmann::json& e, const char* type) { return e.value("type", "") == type; }
bool audio(const nlohmann::json& e) { return e.value("kind", "") == "audio"; }

}  // namespace

records::VoiceStats condense_rtp_stats(const room::StatsReport& report) {
  records::VoiceStats s;
  double jb_delay = 0, jb_emitted = 0, playout_delay = 0;
  auto walk = [&](const nlohmann::json& e) {
    if (is(e, "outbound-rtp") && audio(e)) {
      const auto ssrc = static_cast<std::uint32_t>(count(e, "ssrc"));
      const auto sent = count(e, "packetsSent");
      s.outbound_streams.emplace_back(ssrc, sent);
      if (sent >= s.packets_sent) {
        s.packets_sent = sent;
        s.outbound_ssrc = ssrc;
        s.bytes_sent = count(e, "bytesSent");
        s.target_bitrate_bps = number(e, "targetBitrate");
        if (sent > 0) s.packet_send_delay_ms = number(e, "totalPacketSendDelay") / static_cast<double>(sent) * 1000;
      }
    } else if (is(e, "media-source") && audio(e)) {
      s.source_audio_level = number(e, "audioLevel");
      s.samples_captured = count(e, "totalSamplesCaptured");
      if (s.samples_captured > 0) {
        s.capture_delay_ms = number(e, "totalCaptureDelay") / static_cast<double>(s.samples_captured) * 1000;
      }
      s.dropped_samples_events = static_cast<std::uint32_t>(count(e, "droppedSamplesEvents"));
      s.echo_return_loss_db = number(e, "echoReturnLoss");
      s.echo_return_loss_enhancement_db = number(e, "echoReturnLossEnhancement");
    } else if (is(e, "remote-inbound-rtp") && audio(e)) {
      if (number(e, "roundTripTimeMeasurements") > 0) s.rtt_ms = number(e, "roundTripTime") * 1000;
      s.remote_fraction_lost = number(e, "fractionLost");
      s.remote_jitter_ms = number(e, "jitter") * 1000;
      s.remote_packets_lost = signed_count(e, "packetsLost");
    } else if (is(e, "inbound-rtp") && audio(e)) {
      const auto received = count(e, "packetsReceived");
      const auto samples = count(e, "totalSamplesReceived");
      const auto concealed = count(e, "concealedSamples");
      const auto silent = count(e, "silentConcealedSamples");
      s.inbound_streams.emplace_back(static_cast<std::uint32_t>(count(e, "ssrc")), received, samples);
      s.inbound_loss.push_back({e.value("trackIdentifier", ""), received, signed_count(e, "packetsLost"),
                                concealed > silent ? concealed - silent : 0, samples, number(e, "jitterBufferDelay"),
                                count(e, "jitterBufferEmittedCount")});
      s.inbound_tracks += 1;
      s.inbound_packets_received += received;
      s.inbound_packets_lost += signed_count(e, "packetsLost");
      const double jitter = number(e, "jitter") * 1000;
      if (!std::isnan(jitter)) s.inbound_jitter_ms = std::max(s.inbound_jitter_ms, jitter);
      s.concealed_samples += concealed;
      s.total_samples_received += samples;
      jb_delay += number(e, "jitterBufferDelay");
      jb_emitted += number(e, "jitterBufferEmittedCount");
    } else if (is(e, "media-playout")) {
      s.playout_samples += count(e, "totalSamplesCount");
      s.playout_synthesized_ms += number(e, "synthesizedSamplesDuration") * 1000;
      playout_delay += number(e, "totalPlayoutDelay");
    } else if (is(e, "candidate-pair") && e.value("nominated", false)) {
      s.ice_rtt_ms = number(e, "currentRoundTripTime") * 1000;
      s.available_outgoing_bps = number(e, "availableOutgoingBitrate");
    }
  };
  for (const auto& e : report.publisher) walk(e);
  for (const auto& e : report.subscriber) walk(e);
  if (jb_emitted > 0) s.jitter_buffer_delay_ms = jb_delay / jb_emitted * 1000;
  if (s.total_samples_received > 0) {
    s.concealed_pct = static_cast<double>(s.concealed_samples) / static_cast<double>(s.total_samples_received) * 100;
  }
  if (s.playout_samples > 0) s.playout_delay_ms = playout_delay / static_cast<double>(s.playout_samples) * 1000;
  return s;
}

boost::asio::awaitable<std::optional<records::VoiceStats>> collect_rtp_stats(std::shared_ptr<SessionRoom> room) {
  auto report = co_await within(co_await boost::asio::this_coro::executor, room->stats(),
                                SessionClock::now() + std::chrono::seconds(2));
  if (!report || !*report) co_return std::nullopt;
  co_return condense_rtp_stats(**report);
}

records::VoiceStats with_session_part(records::VoiceStats rtp, const records::VoiceStats& session) {
  rtp.uptime_ms = session.uptime_ms;
  rtp.connection = session.connection;
  rtp.remote_participants = session.remote_participants;
  rtp.active_speakers = session.active_speakers;
  rtp.mic_muted = session.mic_muted;
  rtp.gate_open = session.gate_open;
  rtp.listen_only = session.listen_only;
  rtp.recording_initialized = session.recording_initialized;
  rtp.aec_delay_ms = session.aec_delay_ms;
  rtp.capture_extra_delay_ms = session.capture_extra_delay_ms;
  rtp.echo_reference = session.echo_reference;
  return rtp;
}

}  // namespace quorin::native_voice
