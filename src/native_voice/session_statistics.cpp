// The session's statistics: its own part of the numbers, and the stall checks over each sample.
#include "base/log.h"
#include "src/native_voice/session_task.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

namespace ev = records::voice_event;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {
records::RoomConnection connection_of(room::ConnectionState state) {
  switch (state) {
    case room::ConnectionState::connected:
      return records::RoomConnection::connected;
    case room::ConnectionState::reconnecting:
      return records::RoomConnection::reconnecting;
    case room::ConnectionState::disconnected:
      break;
  }
  return records::RoomConnection::disconnected;
}
}  // namespace

records::VoiceStats SessionTask::session_stats() const {
  records::VoiceStats s;
  s.uptime_ms =
      static_cast<std::uint64_t>(std::chrono::duration_cast<milliseconds>(SessionClock::now() - args_.started).count());
  s.connection = connection_of(room_->connection_state());
  s.remote_participants = remote_.participant_count;
  s.active_speakers = remote_.speakers;
  s.mic_muted = !publishing_.mic_track || publishing_.mic_track->muted();
  s.gate_open = mic_.gate_open;
  s.listen_only = !publishing_.current;
  s.recording_initialized = facade_->initialized(Flow::recording);
  if (echo_->aec_delay_known) s.aec_delay_ms = echo_->aec_delay_ms;
  s.capture_extra_delay_ms = echo_->capture_delay_in_force;
  s.echo_reference = echo_->reference_mode;
  return s;
}

bool SessionTask::handle_sample(std::optional<records::VoiceStats> sample) {
  stats_.sample_in_flight = false;
  if (!sample) {
    stats_.capture_watch.reset();
    return true;
  }
  const bool watch_held = capture_watch_holds_now();
  stats_.capture_watch.reset();
  const bool rebaselined = std::exchange(stats_.rebaseline, false);
  OutboundCounters outbound;
  for (const auto& [ssrc, sent] : sample->outbound_streams) outbound[ssrc] = sent;
  InboundCounters inbound;
  for (const auto& [ssrc, received, samples] : sample->inbound_streams) inbound[ssrc] = {received, samples};
  const bool transmitting = !rebaselined && mic_.transmits() && !reconnecting() && !context_.cancelled() &&
                            !args_.handle->mic_cut_pending() && granted() && watch_held;
  const bool capture_stalled = outbound_stalled(stats_.outbound, outbound, transmitting);
  stats_.outbound = std::move(outbound);
  const bool playout_stalled = inbound_stalled(
      stats_.inbound, inbound, !rebaselined && !remote_.deafened && !reconnecting() && any_track(remote_));
  stats_.inbound = std::move(inbound);
  log_jitter_floor(remote_.receive_floors, sample->inbound_loss, remote_.subscriptions, rebaselined, *room_);
  count_strikes(stats_, capture_stalled, playout_stalled);
  if (stats_.playout_strikes == 1) {
    auto restarted = reselect_device(*facade_, Flow::playout, devices_.requested_playout,
                                     {ApplyMode::Kind::restart, devices_.playout.id});
    if (!restarted) return report_device_move_failure(Flow::playout, restarted.error());
    logger()->warn("[натив-голос] воспроизведение встало — перезапущено на «{}»", restarted->choice.name);
    devices_.follows_default_playout = !honoured(restarted->choice.label);
    devices_.playout = restarted->choice;
    if (restarted->changed) {
      echo_->restart();
      context_.emit(ev::DeviceMoved{ev::DeviceFlow::playout, devices_.playout.name, ev::DeviceMoveReason::revive});
    }
  }
  if (stats_.capture_strikes == 1) {
    auto choice = choose_device_or_fallback(*facade_, Flow::recording, devices_.requested_recording);
    const bool still = !reconnecting() && mic_.transmits() && granted() && watch_held && !context_.cancelled() &&
                       !args_.handle->mic_cut_pending();
    if (!still) {
      stats_.capture_strikes = 0;
      stats_.capture_reported = false;
    } else {
      bool changed = false;
      auto switched = choice
                          ? switch_recording_device(*choice, {ApplyMode::Kind::restart, devices_.recording.id}, changed)
                          : std::unexpected(choice.error());
      if (!switched) return report_device_move_failure(Flow::recording, switched.error());
      logger()->warn("[натив-голос] захват встал — перезапущен на «{}»", choice->name);
      devices_.follows_default_recording = !honoured(choice->label);
      devices_.recording = *choice;
      emit_chain_events(std::move(*switched));
      if (changed) {
        echo_->restart();
        context_.emit(
            ev::DeviceMoved{ev::DeviceFlow::recording, devices_.recording.name, ev::DeviceMoveReason::revive});
      }
    }
  }
  const auto window = session_clock::whole_seconds(2 * config_.sample_period);
  if (stats_.playout_strikes > 1 && !stats_.playout_reported) {
    stats_.playout_reported = true;
    logger()->error("[натив-голос] пакеты собеседников идут, а воспроизведение стоит {} с и после перезапуска — откат",
                    window);
    context_.emit(ev::PlayoutStalled{});
  }
  if (stats_.capture_strikes > 1 && !stats_.capture_reported) {
    stats_.capture_reported = true;
    logger()->error("[натив-голос] микрофон включён, а пакеты не идут {} с и после перезапуска — откат", window);
    context_.emit(ev::CaptureStalled{});
  }
  return true;
}

}  // namespace quorin::native_voice
