#include "src/native_voice/stats_probes.h"

#include <algorithm>
#include <cmath>

#include "src/native_voice/deadline_race.h"

namespace quorin::native_voice {

namespace rb = rtc_binding;

records::VoiceStats condense_rtp_stats(const room::StatsReport& report) {
  records::VoiceStats s;
  double jb_delay = 0, jb_emitted = 0, playout_delay = 0;
  auto walk = [&](const rb::RtcStats& entry) {
    if (const auto* out = std::get_if<rb::OutboundRtpStats>(&entry); out && out->stream.kind == "audio") {
      const auto ssrc = out->stream.ssrc;
      const auto sent = out->sent.packets_sent;
      s.outbound_streams.emplace_back(ssrc, sent);
      if (sent >= s.packets_sent) {
        s.packets_sent = sent;
        s.outbound_ssrc = ssrc;
        s.bytes_sent = out->sent.bytes_sent;
        s.target_bitrate_bps = out->outbound.target_bitrate;
        if (sent > 0) {
          s.packet_send_delay_ms = out->outbound.total_packet_send_delay / static_cast<double>(sent) * 1000;
        }
      }
    } else if (const auto* source = std::get_if<rb::MediaSourceStats>(&entry);
               source && source->source.kind == "audio") {
      const auto& audio = source->audio;
      s.source_audio_level = audio.audio_level;
      s.samples_captured = audio.total_samples_captured;
      if (s.samples_captured > 0) {
        s.capture_delay_ms = audio.total_capture_delay / static_cast<double>(s.samples_captured) * 1000;
      }
      s.dropped_samples_events = audio.dropped_samples_events;
      s.echo_return_loss_db = audio.echo_return_loss;
      s.echo_return_loss_enhancement_db = audio.echo_return_loss_enhancement;
    } else if (const auto* remote = std::get_if<rb::RemoteInboundRtpStats>(&entry);
               remote && remote->stream.kind == "audio") {
      if (remote->remote_inbound.round_trip_time_measurements > 0) {
        s.rtt_ms = remote->remote_inbound.round_trip_time * 1000;
      }
      s.remote_fraction_lost = remote->remote_inbound.fraction_lost;
      s.remote_jitter_ms = remote->received.jitter * 1000;
      s.remote_packets_lost = remote->received.packets_lost;
    } else if (const auto* in = std::get_if<rb::InboundRtpStats>(&entry); in && in->stream.kind == "audio") {
      const auto received = in->received.packets_received;
      const auto samples = in->inbound.total_samples_received;
      const auto concealed = in->inbound.concealed_samples;
      const auto silent = in->inbound.silent_concealed_samples;
      const auto lost = in->received.packets_lost;
      s.inbound_streams.emplace_back(in->stream.ssrc, received, samples);
      s.inbound_loss.push_back({in->inbound.track_identifier, received, lost,
                                concealed > silent ? concealed - silent : 0, samples, in->inbound.jitter_buffer_delay,
                                in->inbound.jitter_buffer_emitted_count});
      s.inbound_tracks += 1;
      s.inbound_packets_received += received;
      s.inbound_packets_lost += lost;
      const double jitter = in->received.jitter * 1000;
      if (!std::isnan(jitter)) s.inbound_jitter_ms = std::max(s.inbound_jitter_ms, jitter);
      s.concealed_samples += concealed;
      s.total_samples_received += samples;
      jb_delay += in->inbound.jitter_buffer_delay;
      jb_emitted += static_cast<double>(in->inbound.jitter_buffer_emitted_count);
    } else if (const auto* playout = std::get_if<rb::MediaPlayoutStats>(&entry)) {
      s.playout_samples += playout->playout.total_samples_count;
      s.playout_synthesized_ms += playout->playout.synthesized_samples_duration * 1000;
      playout_delay += playout->playout.total_playout_delay;
    } else if (const auto* pair = std::get_if<rb::CandidatePairStats>(&entry); pair && pair->candidate_pair.nominated) {
      s.ice_rtt_ms = pair->candidate_pair.current_round_trip_time * 1000;
      s.available_outgoing_bps = pair->candidate_pair.available_outgoing_bitrate;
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
