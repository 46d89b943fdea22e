// Joining: the device module, the devices, the microphone chain, the room within its deadline,
// speaking or listening, and the entry report.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "base/log.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/deadline_race.h"
#include "src/native_voice/participants.h"
#include "src/native_voice/session_task.h"
#include "src/native_voice/subscriptions.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

using namespace boost::asio::experimental::awaitable_operators;
namespace ev = records::voice_event;

namespace {
records::MicSettings default_settings(const SessionConfig& config) {
  records::MicSettings s;
  s.gate_db = -45.0;
  s.boost = 1.0;
  s.echo_cancellation = config.echo_cancellation;
  s.noise_suppression = config.noise_suppression;
  s.auto_gain_control = config.auto_gain_control;
  s.denoise = false;
  s.gate_on = false;
  s.gate_auto = true;
  s.system_reference = true;
  s.echo_watch = false;
  s.denoise_engine = records::DenoiseEngine::rnnoise;
  return s;
}
}  // namespace

SessionTask::SessionTask(SessionArgs& args, boost::asio::any_io_executor executor)
    : args_(args),
      config_(args.config),
      context_(args.config, args.capture_token),
      executor_(executor),
      inbox_(std::make_shared<LoopInbox>(executor)),
      tasks_(args.workers, [inbox = std::weak_ptr(inbox_)] {
        if (auto held = inbox.lock()) {
          held->task_ended = true;
          held->notify();
        }
      }) {}

SessionTask::~SessionTask() {
  tasks_.abort_all();
  args_.handle->wake().listen({});
  args_.handle->mark_closed();
}

void SessionTask::map_error(const std::string& detail) {
  capture_output_owner::silence_if_owner(args_.capture_token);
  const auto text = public_failure_text(detail);
  logger()->error("[натив-голос] {}", detail);
  args_.entry.send(text);
}

boost::asio::awaitable<std::optional<bool>> SessionTask::fail_after_room(std::string detail) {
  const bool closed = co_await close_room_with_timeout();
  map_error(detail);
  co_return closed;
}

boost::asio::awaitable<std::optional<room::Publication>> SessionTask::publish_microphone(
    std::shared_ptr<MicTrack> track, std::string& failure) {
  const auto deadline = SessionClock::now() + config_.publish_deadline;
  auto outcome = co_await within(args_.workers, room_->publish(track, publish_options()), deadline);
  if (!outcome) {
    failure = std::string(context_publication) + "срок " +
              std::to_string(session_clock::whole_seconds(config_.publish_deadline)) + " с вышел";
    co_return std::nullopt;
  }
  auto& published = *outcome;
  if (!published) {
    failure = std::string(context_publication) + published.error();
    co_return std::nullopt;
  }
  if (!sends(*room_, *published, track)) {
    failure = std::string(context_publication) + "publish result не связан с исходной дорожкой";
    co_return std::nullopt;
  }
  co_return *published;
}

boost::asio::awaitable<std::optional<bool>> SessionTask::join() {
  if (context_.cancel_flag_set()) {
    map_error("вход отменён до инициализации ADM");
    co_return true;
  }
  *args_.probe_slot = RuntimeBegun{};
  auto facade = args_.platform->create_facade();
  if (!facade) {
    // A runtime that came up before the module failed must still be seen gone.
    if (auto probe = args_.platform->lifetime_probe()) *args_.probe_slot = *probe;
    map_error(std::string(context_audio_device) + facade.error());
    co_return true;
  }
  facade_ = *facade;
  probe_ = args_.platform->lifetime_probe();
  if (!probe_) {
    map_error("native runtime lifetime observer unavailable");
    co_return true;
  }
  *args_.probe_slot = *probe_;
  if (auto configured = facade_->set_builtin({config_.echo_cancellation, config_.noise_suppression,
                                              config_.auto_gain_control && !args_.start_chain_active});
      !configured) {
    map_error(std::string(context_processing) + display(configured.error()));
    co_return true;
  }

  devices_.requested_recording = config_.recording_device;
  devices_.requested_playout = config_.playout_device;
  auto recording = choose_device(*facade_, Flow::recording, devices_.requested_recording);
  if (!recording) {
    map_error(recording.error());
    co_return true;
  }
  auto playout = choose_device(*facade_, Flow::playout, devices_.requested_playout);
  if (!playout) {
    map_error(playout.error());
    co_return true;
  }
  for (auto [flow, choice] : {std::pair{Flow::recording, &*recording}, std::pair{Flow::playout, &*playout}}) {
    if (auto applied = apply_device(*facade_, flow, *choice, {}); !applied) {
      map_error(applied.error());
      co_return true;
    }
  }
  devices_.recording = *recording;
  devices_.playout = *playout;
  devices_.follows_default_recording = !honoured(devices_.recording.label);
  devices_.follows_default_playout = !honoured(devices_.playout.label);
  const auto builtin = facade_->builtin();
  const bool software_aec = !builtin.echo_cancellation;
  logger()->info("[натив-голос] ADM: запись «{}», воспроизведение «{}», aec={} ns={} agc={}", devices_.recording.name,
                 devices_.playout.name, software_aec, !builtin.noise_suppression, !builtin.gain_control);

  settings_ = config_.processing.value_or(default_settings(config_));
  chain_ = args_.start_chain_active ? native_dsp::MicChain::start(settings_, devices_.recording.id)
                                    : std::make_unique<native_dsp::MicChain>(settings_, devices_.recording.id);
  echo_ = std::make_unique<native_echo::EchoReference>(rtc_binding::runtime::probe_as_ptr(*probe_),
                                                       native_echo::binding_audio_path(),
                                                       audio_devices::loopback::loopback_available());
  chain_->bind_runtime_probe(*probe_);

  if (context_.cancelled()) {
    map_error("вход отменён до подключения");
    co_return true;
  }
  const auto deadline = SessionClock::now() + config_.connect_deadline;
  auto connected =
      co_await within(args_.workers,
                      args_.platform->connect(args_.workers, config_.url, config_.token,
                                              {config_.auto_subscribe, config_.connect_deadline, config_.room_flag}),
                      deadline);
  if (!connected) {
    map_error(std::string(context_connection) + "срок " +
              std::to_string(session_clock::whole_seconds(config_.connect_deadline)) + " с вышел");
    co_return true;
  }
  if (!*connected) {
    map_error(std::string(context_connection) + connected->error());
    co_return true;
  }
  room_ = **connected;
  identity_ = room_->local_identity();
  room_name_ = room_->name();
  if (!refresh_known()) co_return co_await fail_after_room(*pending_failure_);
  logger()->info("[натив-голос] вошёл в комнату");
  if (config_.tone_hz) {
    auto source = new_tone_source();
    if (!source) co_return co_await fail_after_room(std::string(context_audio_device) + source.error());
    mic_source_.native = *source;
    feed_ =
        tasks_.spawn(feed_audio_source(*config_.tone_hz, pulse_period_of(config_.tone_pulse_ms), deliver_to(*source)));
  }
  if (context_.cancelled()) co_return co_await fail_after_room("вход отменён после подключения");

  publishing_.grant = grant_unknown;
  const bool granted_now = granted();
  mic_ = {config_.mic_enabled, config_.gate_open, false, !granted_now};

  if (context_.cancelled()) co_return co_await fail_after_room("вход отменён перед публикацией");
  chain_->set_capture(mic_.gate_open, !mic_.live());
  // The tone reaches the track unprocessed.
  if (!mic_source_.native) chain_->install_capture_post_processor();
  confirm_apm_request();

  if (granted()) {
    auto track = room_->create_microphone_track(mic_source_);
    apply_mic_state(track.get(), mic_);
    std::string failure;
    auto published = co_await publish_microphone(track, failure);
    if (!published) co_return co_await fail_after_room(failure);
    publishing_.mic_track = track;
    publishing_.current = *published;
    publishing_.last_sid = published->sid;
    publishing_.with_dtx = published->dtx;
  } else {
    logger()->warn("[натив-голос] гранта на микрофон нет — нога входит слушателем");
  }
  if (context_.cancelled()) co_return co_await fail_after_room("вход отменён после публикации");
  if (!granted() && publishing_.current) {
    publishing_.mic_track->set_media_enabled(false);
    publishing_.mic_track->set_muted(true);
    unpublish(publishing_.current->sid, "право отнято во время входа");
    publishing_.current.reset();
  }
  publishing_.epoch = publishing_.current ? 1 : 0;
  publishing_.generation = 0;
  publishing_.restore_deadline.reset();
  publishing_.republish.reset();
  logger()->info("[натив-голос] микрофон {}; запись инициализирована={}",
                 publishing_.current ? "опубликован sid=" + publishing_.current->sid +
                                           " muted=" + (publishing_.mic_track->muted() ? "true" : "false")
                                     : std::string("не публикуется (слушатель)"),
                 facade_->initialized(Flow::recording));

  args_.entry.send(EntryReport{room_name_, identity_, devices_.recording.name, devices_.playout.name,
                               software_aec ? "true" : "false"});
  if (!publishing_.current) context_.emit(ev::ListenOnly{"нет права говорить в этой комнате"});
  watch_publication(publishing_, *room_);
  remote_.participant_count = room_->remote_participants().size();
  remote_.deafened = config_.deafened;
  remote_.mix.gain_token = claim_playout_gain();
  remote_.mix_claimed = true;
  add_configured_volumes(remote_, config_.peer_volumes);
  if (!config_.auto_subscribe) {
    auto pass = subscribe_room(*room_, identity_, remote_.peer_volumes, remote_.screen_volumes, remote_.deafened);
    if (!pass) pending_failure_ = pass.error();
  }
  prepare_loop();
  co_return std::nullopt;
}

void SessionTask::confirm_apm_request() {
  const auto& s = chain_->settings();
  const bool failed = chain_->shared()->failed.load();
  const bool own = chain_->native_owned();
  if (!chain_->confirm_apm_request()) {
    logger()->error("[натив-голос] исходный APM request не подтверждён; DSP кадры не допускаются");
  }
  logger()->info("[натив-голос] запрос APM: эхо {}, шумодав {}, AGC2 {}, own AGC {}", s.echo_cancellation,
                 s.noise_suppression && (!s.denoise || failed), s.auto_gain_control && (!own || failed),
                 s.auto_gain_control && own && !failed);
}

void SessionTask::prepare_loop() {
  const auto now = SessionClock::now();
  last_page_sign_ = last_tick_ = now;
  next_chain_tick_ = now + std::chrono::milliseconds(50);
  next_second_ = now + std::chrono::seconds(1);
  stats_.next_sample = now + config_.sample_period;
  devices_.changes = std::make_shared<DeviceChangeRecord>(devices_.wake);
  devices_.wake->listen([inbox = std::weak_ptr(inbox_)] {
    if (auto held = inbox.lock()) {
      held->device_signal = true;
      held->notify();
    }
  });
  devices_.endpoint_watch = EndpointWatch::start(args_.platform->endpoint_source(), devices_.changes);
  if (!devices_.endpoint_watch->active()) {
    logger()->warn("[натив-голос] подписка на звуковое железо Windows не поднялась — за умолчанием не слежу");
  }
}

}  // namespace quorin::native_voice
