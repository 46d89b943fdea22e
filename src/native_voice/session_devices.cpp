// The session's audio devices: switching them on the page's request, and following the system's
// endpoints when they change.
#include "base/log.h"
#include "src/native_voice/session_task.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

namespace ev = records::voice_event;

std::expected<std::vector<native_dsp::MicEvent>, std::string> SessionTask::switch_recording_device(
    const DeviceChoice& choice, const ApplyMode& mode, bool& changed) {
  const bool rearm = !(mode.kind == ApplyMode::Kind::change && mode.in_use == choice.id);
  if (rearm) chain_->begin_device_switch();
  auto applied = apply_device(*facade_, Flow::recording, choice, mode);
  if (!applied) return std::unexpected(applied.error());
  changed = *applied;
  auto notices = rearm ? chain_->reopen_device(choice.id, {}) : chain_->set_device(choice.id);
  chain_->shared()->switching.store(false);
  confirm_apm_request();
  return notices;
}

DevicesAnswer SessionTask::set_devices(const command::SetDevices& request) {
  stats_.capture_watch.reset();
  devices_.requested_recording = request.recording;
  devices_.requested_playout = request.playout;
  std::optional<std::string> failure;
  bool any_change = false;
  DeviceNames names{devices_.recording.name, devices_.playout.name};
  if (auto choice = choose_device_or_fallback(*facade_, Flow::recording, devices_.requested_recording); !choice) {
    failure = choice.error();
  } else {
    bool changed = false;
    auto switched = switch_recording_device(*choice, {ApplyMode::Kind::change, devices_.recording.id}, changed);
    if (!switched) {
      failure = switched.error();
    } else {
      if (changed) logger()->info("[натив-голос] запись → «{}»", choice->name);
      any_change = any_change || changed;
      devices_.follows_default_recording = !honoured(choice->label);
      devices_.recording = *choice;
      names.recording = choice->name;
      emit_chain_events(std::move(*switched));
    }
  }
  auto playout = reselect_device(*facade_, Flow::playout, devices_.requested_playout,
                                 {ApplyMode::Kind::change, devices_.playout.id});
  if (!playout) {
    if (!failure) failure = playout.error();
  } else {
    if (playout->changed) logger()->info("[натив-голос] воспроизведение → «{}»", playout->choice.name);
    any_change = any_change || playout->changed;
    devices_.follows_default_playout = !honoured(playout->choice.label);
    devices_.playout = playout->choice;
    names.playout = playout->choice.name;
  }
  if (failure || any_change) echo_->restart();
  if (failure) return std::unexpected(*failure);
  return names;
}

bool SessionTask::report_device_move_failure(Flow flow, const std::string& text) {
  logger()->warn("[натив-голос] переезд за железом Windows не удался ({}): {}", flow_word(flow), text);
  if (flow == Flow::playout) return leave_with(ev::Disconnected{"NativePlayoutDeviceFailed: " + text});
  return leave_with(ev::CaptureFailed{"NativeRecordingDeviceFailed: " + text});
}

bool SessionTask::endpoint_change() {
  const auto changes = devices_.changes->take();
  for (const auto flow : {Flow::playout, Flow::recording}) {
    auto& in_use = flow == Flow::playout ? devices_.playout : devices_.recording;
    auto& follows = flow == Flow::playout ? devices_.follows_default_playout : devices_.follows_default_recording;
    const auto& wish = flow == Flow::playout ? devices_.requested_playout : devices_.requested_recording;
    auto choice = choose_device_or_fallback(*facade_, flow, wish);
    auto fail = [&](const std::string& text) { return report_device_move_failure(flow, text); };
    if (!choice) return fail(choice.error());
    const bool touched = changes.overflow || std::ranges::find(changes.ids, in_use.id) != changes.ids.end();
    ApplyMode mode;
    ev::DeviceMoveReason why;
    if (choice->id != in_use.id && std::string_view(choice->label) != label_first) {
      mode = {ApplyMode::Kind::change, in_use.id};
      why = honoured(choice->label) ? ev::DeviceMoveReason::returned
                                    : (follows ? ev::DeviceMoveReason::system_default : ev::DeviceMoveReason::lost);
    } else if (choice->id == in_use.id && touched) {
      mode = {ApplyMode::Kind::restart, in_use.id};
      why = ev::DeviceMoveReason::revive;
    } else {
      continue;
    }
    std::vector<native_dsp::MicEvent> notices;
    if (flow == Flow::playout) {
      if (auto applied = apply_device(*facade_, flow, *choice, mode); !applied) return fail(applied.error());
    } else {
      stats_.capture_watch.reset();
      bool changed = false;
      auto switched = switch_recording_device(*choice, mode, changed);
      if (!switched) return fail(switched.error());
      notices = std::move(*switched);
    }
    static constexpr const char* why_words[] = {"revive", "returned", "default", "lost"};
    logger()->info("[натив-голос] железо Windows сменилось ({}) — {} на «{}»", why_words[static_cast<int>(why)],
                   flow_word(flow), choice->name);
    follows = !honoured(choice->label);
    in_use = *choice;
    emit_chain_events(std::move(notices));
    echo_->restart();
    context_.emit(
        ev::DeviceMoved{flow == Flow::playout ? ev::DeviceFlow::playout : ev::DeviceFlow::recording, in_use.name, why});
  }
  return true;
}

}  // namespace quorin::native_voice
