// The session loop: the checks of every turn, then the first ready of its sources.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "src/lib/base/log.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/deadline_race.h"
#include "src/native_voice/participants.h"
#include "src/native_voice/session_task.h"
#include "src/native_voice/stats_probes.h"
#include "src/native_voice/subscriptions.h"

namespace quorin::native_voice {

using namespace boost::asio::experimental::awaitable_operators;
namespace ev = records::voice_event;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {
auto logger() { return log::to("app_lib::native_voice"); }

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

ev::MicEngine engine_event(const native_dsp::EngineEvent& e) {
  ev::MicEngine out;
  out.engine = e.deepfilter ? records::DenoiseEngine::deepfilter : records::DenoiseEngine::rnnoise;
  if (e.reason) {
    const std::string_view reason = e.reason;
    if (reason == "model") out.reason = ev::EngineFallback::model;
    if (reason == "runtime") out.reason = ev::EngineFallback::runtime;
    if (reason == "slow") out.reason = ev::EngineFallback::slow;
    if (reason == "unavailable") out.reason = ev::EngineFallback::unavailable;
  }
  return out;
}

// A missed tick is delayed, not bunched.
void next_due(Instant& due, Duration period, Instant now) {
  due += period;
  if (due <= now) due = now + period;
}

boost::asio::awaitable<void> unpublish_task(std::shared_ptr<SessionRoom> room, std::string sid, const char* reason) {
  auto outcome = co_await within(co_await boost::asio::this_coro::executor, room->unpublish(sid),
                                 SessionClock::now() + seconds(2));
  if (!outcome) {
    logger()->warn("[натив-голос] снятие публикации {} ({}) не уложилось в 2 с", sid, reason);
  } else if (!*outcome) {
    logger()->warn("[натив-голос] снять публикацию ({}) не удалось", reason);
  } else {
    logger()->info("[натив-голос] публикация {} снята ({})", sid, reason);
  }
}

boost::asio::awaitable<void> republish_task(std::shared_ptr<SessionRoom> room, std::shared_ptr<MicTrack> track,
                                            room::PublishOptions options, std::optional<std::string> take_down,
                                            Duration limit, std::weak_ptr<LoopInbox> weak_inbox, const char* reason,
                                            std::uint64_t generation) {
  const auto executor = co_await boost::asio::this_coro::executor;
  RepublishResult result{std::unexpected(std::string()), reason, generation};
  std::optional<std::string> failure;
  // The old publication goes first: the new one must not be sent beside it.
  if (take_down) {
    auto gone = co_await within(executor, room->unpublish(*take_down), SessionClock::now() + seconds(2));
    if (!gone) {
      failure = "снятие DTX-отправителя не уложилось в 2 с";
    } else if (!*gone) {
      failure = "снятие DTX-отправителя: " + gone->error();
    }
  }
  if (failure) {
    result.result = std::unexpected(std::move(*failure));
  } else if (auto outcome = co_await within(executor, room->publish(track, options), SessionClock::now() + limit);
             !outcome) {
    result.result = std::unexpected("срок " + std::to_string(session_clock::whole_seconds(limit)) + " с вышел");
  } else if (!*outcome) {
    result.result = std::unexpected(outcome->error());
  } else {
    result.result = std::pair{track, **outcome};
  }
  auto inbox = weak_inbox.lock();
  if (!inbox) co_return;
  {
    std::lock_guard lock(inbox->lock);
    inbox->republishes.push_back(std::move(result));
  }
  inbox->notify();
}

boost::asio::awaitable<void> answer_stats_query(std::shared_ptr<SessionRoom> room, records::VoiceStats values,
                                                command::QueryStats query) {
  auto rtp = co_await collect_rtp_stats(room);
  query.reply.send(with_session_part(rtp.value_or(records::VoiceStats{}), values));
}

boost::asio::awaitable<void> sample_stats(std::shared_ptr<SessionRoom> room, std::weak_ptr<LoopInbox> weak_inbox) {
  auto sample = co_await collect_rtp_stats(room);
  auto inbox = weak_inbox.lock();
  if (!inbox) co_return;
  {
    std::lock_guard lock(inbox->lock);
    inbox->samples.push_back(std::move(sample));
  }
  inbox->notify();
}
}  // namespace

bool SessionTask::reconnecting() const {
  return reconnect_since_.has_value() || room_->connection_state() == room::ConnectionState::reconnecting;
}

bool SessionTask::granted() { return may_publish_microphone(room_->local_permission(), grant_); }

bool SessionTask::capture_watch_holds_now() const {
  return capture_watch_holds(capture_watch_, publication_, mic_track_, publication_epoch_, recording_.id);
}

bool SessionTask::leave_with(Event event) {
  context_.emit(std::move(event));
  return false;
}

void SessionTask::emit_chain_events(std::vector<native_dsp::MicEvent> events) {
  for (auto& e : events) {
    if (auto* m = std::get_if<native_dsp::MeterEvent>(&e)) {
      context_.emit(ev::MicMeter{m->peak_in, m->peak_out, m->level, m->silent != 0, m->active != 0, m->rate});
    } else if (auto* g = std::get_if<native_dsp::GateEvent>(&e)) {
      context_.emit(ev::MicGate{g->open_db, g->has_floor ? std::optional(g->floor_db) : std::nullopt, g->adaptive != 0,
                                g->active != 0});
    } else if (std::holds_alternative<native_dsp::OverloadEvent>(e)) {
      context_.emit(ev::MicOverload{});
    } else if (auto* f = std::get_if<native_dsp::FailedEvent>(&e)) {
      context_.emit(ev::MicFailed{f->reason});
    } else if (auto* n = std::get_if<native_dsp::EngineEvent>(&e)) {
      context_.emit(engine_event(*n));
    }
  }
}

bool SessionTask::refresh_known() {
  std::vector<std::string> identities;
  for (const auto& p : room_->remote_participants()) identities.push_back(p.identity);
  auto fresh = args_.handle->refresh_peers(identities, identity_);
  if (!fresh) {
    pending_failure_ = fresh.error();
    return false;
  }
  known_ = std::move(*fresh);
  return true;
}

void SessionTask::add_configured_volumes() {
  for (const auto& entry : config_.peer_volumes) {
    const std::string identity(without_leg_suffix(entry.identity));
    if (known_.contains(identity) && !peer_volumes_.contains(identity)) peer_volumes_[identity] = entry.volume;
  }
}

void SessionTask::keep_known_only() {
  std::erase_if(peer_volumes_, [&](const auto& e) { return !known_.contains(e.first); });
  std::erase_if(screen_volumes_, [&](const auto& e) { return !known_.contains(e.first); });
  std::erase_if(subscriptions_, [&](const auto& e) { return !known_.contains(e.first); });
}

void SessionTask::mix() { measure_mix(*room_, subscriptions_, peer_volumes_, screen_volumes_, deafened_, mix_); }

bool SessionTask::subscription_pass() {
  if (config_.auto_subscribe) return true;
  auto pass = subscribe_room(*room_, identity_, peer_volumes_, screen_volumes_, deafened_);
  if (!pass) return leave_with(ev::Disconnected{pass.error()});
  return true;
}

bool SessionTask::carries(const std::string& sid, const std::shared_ptr<MicTrack>& track) const {
  if (!track) return false;
  return std::ranges::any_of(room_->local_publications(),
                             [&](const LocalPublication& p) { return p.publication.sid == sid && p.track == track; });
}

bool SessionTask::sends(const room::Publication& publication, const std::shared_ptr<MicTrack>& track) const {
  return publication.source == room::TrackSource::microphone && carries(publication.sid, track);
}

bool SessionTask::own_microphone_publication() const { return publication_ && sends(*publication_, mic_track_); }

void SessionTask::watch_publication() {
  publication_check_.reset();
  if (!own_microphone_publication()) return;
  publication_check_ = PublicationCheck{publication_->sid, publication_epoch_, SessionClock::now() + seconds(1)};
}

void SessionTask::adopt_room_mute() {
  if (!publication_ || !mic_track_ || !mic_.live() || !mic_track_->muted() || !own_microphone_publication()) return;
  take_room_mute();
}

// The room muted a microphone that should be live: it counts as not granted until the room unmutes it.
void SessionTask::take_room_mute() {
  mute_noticed_ = true;
  mic_.no_grant = true;
  mic_track_->set_media_enabled(false);
  mic_track_->set_muted(true);
  publication_check_.reset();
  context_.emit(ev::MicMuted{true, ev::MuteSource::server});
}

void SessionTask::unpublish(std::string sid, const char* reason) {
  tasks_.spawn(unpublish_task(room_, std::move(sid), reason));
}

bool SessionTask::dtx_wish() const {
  return mic_.live() && mic_.gate_open && config_.dtx && !chain_->settings().echo_cancellation;
}

room::PublishOptions SessionTask::publish_options() const {
  room::PublishOptions options;
  options.max_bitrate = 64000;
  options.dtx = dtx_wish();
  return options;
}

bool SessionTask::start_republish(const char* reason, std::optional<std::string> take_down) {
  if (publish_generation_ == std::numeric_limits<std::uint64_t>::max()) {
    pending_failure_ = "native publish generation exhausted";
    return false;
  }
  const auto generation = ++publish_generation_;
  auto track = room_->create_microphone_track(mic_source_);
  apply_mic_state(track.get(), mic_);
  republish_ = Republish{generation, mic_, false, track};
  tasks_.spawn(republish_task(room_, track, publish_options(), std::move(take_down), config_.publish_deadline, inbox_,
                              reason, generation));
  return true;
}

// Grant and publication upkeep of every turn.
bool SessionTask::upkeep() {
  const bool was_no_grant = mic_.no_grant;
  const bool had_grant = grant_ != 0;
  const bool now_granted = granted();
  mic_.no_grant = !now_granted || mute_noticed_;
  if (!now_granted) {
    publication_check_.reset();
    restore_deadline_.reset();
    removed_during_reconnect_ = false;
    if (republish_) {
      republish_->cancelled = true;
      republish_->track->set_muted(true);
      republish_->track->set_media_enabled(false);
    }
    if (mic_track_) {
      mic_track_->set_muted(true);
      mic_track_->set_media_enabled(false);
      mic_track_.reset();
    }
    if (publication_) {
      unpublish(publication_->sid, "право отнято");
      publication_.reset();
    }
  } else if (!had_grant && !publication_) {
    restore_deadline_ = SessionClock::now();
  }
  if (mic_.no_grant != was_no_grant) {
    apply_mic_state(mic_track_.get(), mic_);
    context_.emit(ev::MicMuted{mic_.no_grant, ev::MuteSource::server});
  }
  if (republish_) {
    if (republish_->cancelled || reconnecting()) {
      republish_->track->set_muted(true);
      republish_->track->set_media_enabled(false);
    } else if (!(republish_->snapshot == mic_)) {
      apply_mic_state(republish_->track.get(), mic_);
      republish_->snapshot = mic_;
      if (republish_->republication) republish_->track->set_media_enabled(false);
    }
  }
  if (capture_watch_ && !(mic_.transmits() && !reconnecting() && capture_watch_holds_now())) capture_watch_.reset();
  if (pending_failure_) return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
  if (publication_ && publication_->dtx != dtx_wish()) {
    publication_->dtx = dtx_wish();
    room_->set_dtx(publication_->sid, publication_->dtx);
  }
  // The echo canceller cannot work on what DTX leaves out: such a publication is made again without.
  if (chain_->settings().echo_cancellation && published_with_dtx_ && publication_ && !republish_ && !reconnecting() &&
      !removed_during_reconnect_ && !args_.handle->mic_cut_pending()) {
    auto old_sid = publication_->sid;
    publication_.reset();
    if (mic_track_) {
      mic_track_->set_muted(true);
      mic_track_->set_media_enabled(false);
      mic_track_.reset();
    }
    publication_check_.reset();
    capture_watch_.reset();
    restore_deadline_.reset();
    if (!start_republish("AEC без DTX", std::move(old_sid))) {
      return leave_with(ev::CaptureFailed{*std::exchange(pending_failure_, std::nullopt)});
    }
  }
  return true;
}

bool SessionTask::loop_head() {
  if (context_.cancelled()) {
    capture_output_owner::silence_if_owner(args_.capture_token);
    return false;
  }
  if (pending_failure_) return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
  tasks_.collect();
  if (tasks_.capacity_exhausted || tasks_.panicked) {
    return leave_with(ev::Disconnected{"native session task capacity or lifetime failed"});
  }
  adopt_room_mute();
  if (!upkeep()) return false;
  chain_->set_capture(mic_.gate_open, !mic_.live());
  return true;
}

records::VoiceStats SessionTask::session_stats() const {
  records::VoiceStats s;
  s.uptime_ms =
      static_cast<std::uint64_t>(std::chrono::duration_cast<milliseconds>(SessionClock::now() - args_.started).count());
  s.connection = connection_of(room_->connection_state());
  s.remote_participants = participant_count_;
  s.active_speakers = speakers_;
  s.mic_muted = !mic_track_ || mic_track_->muted();
  s.gate_open = mic_.gate_open;
  s.listen_only = !publication_;
  s.recording_initialized = facade_->initialized(Flow::recording);
  if (echo_->aec_delay_known) s.aec_delay_ms = echo_->aec_delay_ms;
  s.capture_extra_delay_ms = echo_->capture_delay_in_force;
  s.echo_reference = echo_->reference_mode;
  return s;
}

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
  capture_watch_.reset();
  requested_recording_ = request.recording;
  requested_playout_ = request.playout;
  std::optional<std::string> failure;
  bool any_change = false;
  DeviceNames names{recording_.name, playout_.name};
  if (auto choice = choose_device_or_fallback(*facade_, Flow::recording, requested_recording_); !choice) {
    failure = choice.error();
  } else {
    bool changed = false;
    auto switched = switch_recording_device(*choice, {ApplyMode::Kind::change, recording_.id}, changed);
    if (!switched) {
      failure = switched.error();
    } else {
      if (changed) logger()->info("[натив-голос] запись → «{}»", choice->name);
      any_change = any_change || changed;
      follows_default_recording_ = !honoured(choice->label);
      recording_ = *choice;
      names.recording = choice->name;
      emit_chain_events(std::move(*switched));
    }
  }
  auto playout = reselect_device(*facade_, Flow::playout, requested_playout_, {ApplyMode::Kind::change, playout_.id});
  if (!playout) {
    if (!failure) failure = playout.error();
  } else {
    if (playout->changed) logger()->info("[натив-голос] воспроизведение → «{}»", playout->choice.name);
    any_change = any_change || playout->changed;
    follows_default_playout_ = !honoured(playout->choice.label);
    playout_ = playout->choice;
    names.playout = playout->choice.name;
  }
  if (failure || any_change) echo_->restart();
  if (failure) return std::unexpected(*failure);
  return names;
}

bool SessionTask::handle_command(SessionCommand c) {
  const auto now = SessionClock::now();
  if (auto* q = std::get_if<command::QueryStats>(&c)) {
    auto values = session_stats();
    tasks_.spawn(answer_stats_query(room_, std::move(values), std::move(*q)));
  } else if (auto* d = std::get_if<command::QueryDevices>(&c)) {
    if (d->reply.asker_waiting()) d->reply.send(list_devices(*facade_));
  } else if (std::holds_alternative<command::SetMic>(c) || std::holds_alternative<command::SetGate>(c)) {
    // A mute the room applied since the loop head looked must not be undone by the page.
    adopt_room_mute();
    if (auto* m = std::get_if<command::SetMic>(&c)) {
      mic_.mic_on = m->enabled;
      mic_.watchdog_muted = false;
    } else {
      mic_.gate_open = std::get<command::SetGate>(c).open;
    }
    last_page_sign_ = now;
    apply_mic_state(mic_track_.get(), mic_);
    if (mic_.transmits() && !reconnecting() && granted()) {
      watch_publication();
    } else {
      publication_check_.reset();
    }
    if (auto* m = std::get_if<command::SetMic>(&c)) {
      logger()->info("[натив-голос] микрофон {}", m->enabled ? "включён" : "выключен");
    }
  } else if (auto* sd = std::get_if<command::SetDevices>(&c)) {
    auto answer = set_devices(*sd);
    sd->reply.send(std::move(answer));
  } else if (auto* f = std::get_if<command::SetDeafen>(&c)) {
    deafened_ = f->deafened;
    mix();
    if (!subscription_pass()) return false;
    logger()->info("[натив-голос] {}", deafened_ ? "оглох" : "слышу");
  } else if (auto* v = std::get_if<command::SetPeerVolume>(&c)) {
    if (known_.contains(v->identity)) {
      peer_volumes_[v->identity] = v->volume;
      mix();
      return subscription_pass();
    }
  } else if (auto* sv = std::get_if<command::SetScreenVolume>(&c)) {
    if (known_.contains(sv->identity)) {
      screen_volumes_[sv->identity] = sv->volume;
      mix();
      return subscription_pass();
    }
  } else if (auto* h = std::get_if<command::Heartbeat>(&c)) {
    last_page_sign_ = now;
    page_slow_ = h->slow;
    if (mic_.watchdog_muted) {
      mic_.watchdog_muted = false;
      apply_mic_state(mic_track_.get(), mic_);
      if (mic_.mic_on) {
        logger()->warn("[натив-голос] страница ожила — микрофон возвращён");
        context_.emit(ev::MicMuted{false, ev::MuteSource::watchdog});
      }
    }
  } else if (auto* p = std::get_if<command::SetProcessing>(&c)) {
    settings_ = p->settings;
    emit_chain_events(chain_->apply_settings(p->settings));
    confirm_apm_request();
  } else if (auto* meters = std::get_if<command::SetMeters>(&c)) {
    chain_->set_meter_every(meters->every);
  } else if (auto* stop = std::get_if<command::Stop>(&c)) {
    stop_reply_ = std::move(stop->reply);
    return false;
  }
  return true;
}

void SessionTask::chain_tick() {
  const auto now = SessionClock::now();
  auto events = chain_->poll(std::chrono::steady_clock::now(), rtc_binding::audio_track::audio_path_counters());
  const bool failure =
      std::ranges::any_of(events, [](const auto& e) { return std::holds_alternative<native_dsp::FailedEvent>(e); });
  emit_chain_events(std::move(events));
  if (failure) confirm_apm_request();
  if (auto heard = echo_->tick(settings_, !subscriptions_.empty(), std::chrono::steady_clock::now())) {
    context_.emit(ev::EchoHeard{heard->lag_ms, heard->z, heard->gain_db});
  }
  (void)now;
}

bool SessionTask::second_tick() {
  const auto now = SessionClock::now();
  const auto gap = now - last_tick_;
  last_tick_ = now;
  if (gap > seconds(5)) {
    logger()->warn("[натив-голос] часы прыгнули на {} с (сон машины) — отсчёты сторожа с нуля",
                   session_clock::whole_seconds(gap));
    last_page_sign_ = now;
    if (reconnect_since_) reconnect_since_ = now;
    if (restore_deadline_) restore_deadline_ = now + seconds(10);
    next_sample_ = now + config_.sample_period;
    capture_strikes_ = playout_strikes_ = 0;
    rebaseline_ = true;
  }
  if (config_.page_silence_limit) {
    auto limit = *config_.page_silence_limit;
    if (page_slow_ && limit < seconds(75)) limit = seconds(75);
    const auto silence = now - last_page_sign_;
    if (!mic_.watchdog_muted && mic_.mic_on && silence > limit) {
      mic_.watchdog_muted = true;
      apply_mic_state(mic_track_.get(), mic_);
      logger()->warn("[натив-голос] страница молчит дольше {} с — микрофон заглушён сторожем",
                     session_clock::whole_seconds(limit));
      context_.emit(ev::MicMuted{true, ev::MuteSource::watchdog});
    }
    if (silence > 3 * limit) {
      logger()->error("[натив-голос] страница молчит дольше {} с — нога-сирота завершается",
                      session_clock::whole_seconds(3 * limit));
      return leave_with(ev::Disconnected{"PageGone"});
    }
  }
  if (reconnect_since_ && now - *reconnect_since_ > config_.reconnect_limit) {
    logger()->warn("[натив-голос] переподключение дольше {} с — нога потеряна",
                   session_clock::whole_seconds(config_.reconnect_limit));
    return leave_with(ev::Disconnected{"ReconnectTimeout"});
  }
  if (restore_deadline_ && now >= *restore_deadline_ && !publication_ && !republish_ && !reconnecting() && granted()) {
    restore_deadline_.reset();
    logger()->warn("[натив-голос] публикация не вернулась за срок — публикую сам");
    if (!start_republish("после снятия")) {
      return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
    }
  }
  const bool sender_expected = granted() && (publication_ || removed_during_reconnect_ ||
                                             (republish_ && !republish_->cancelled) || reconnecting());
  if (sender_expected || !facade_->initialized(Flow::recording)) {
    unsent_warned_ = false;
  } else if (auto stopped = facade_->stop_recording(); stopped) {
    unsent_warned_ = false;
    logger()->warn("[натив-голос] запись шла без отправителя — остановлена");
  } else if (!unsent_warned_) {
    unsent_warned_ = true;
    logger()->error("[натив-голос] запись идёт без отправителя, остановить не удалось: {}", display(stopped.error()));
  }
  if (now >= next_sample_ && !sample_in_flight_) {
    next_sample_ = now + config_.sample_period;
    sample_in_flight_ = true;
    capture_watch_.reset();
    if (mic_.transmits() && !reconnecting() && !context_.cancelled() && granted()) {
      capture_watch_ = take_capture_watch(publication_, mic_track_, publication_epoch_, recording_.id, *args_.handle);
    }
    tasks_.spawn(sample_stats(room_, inbox_));
  }
  return true;
}

void SessionTask::publication_check() {
  auto check = std::exchange(publication_check_, std::nullopt);
  if (!check || !publication_ || publication_->sid != check->sid || publication_epoch_ != check->epoch) return;
  if (context_.cancelled() || reconnecting() || !granted() || !mic_.transmits()) return;
  if (facade_->initialized(Flow::recording) || args_.handle->mic_cut_pending() || !mic_track_ || mic_track_->muted() ||
      !mic_track_->media_enabled()) {
    return;
  }
  capture_watch_.reset();
  if (auto started = facade_->start_recording(); started) {
    logger()->warn("[натив-голос] ADM не запустил запись сам — запущена рукой");
  } else {
    const auto failure = display(started.error());
    logger()->error("[натив-голос] {}{}", context_start_recording, failure);
    context_.emit(ev::CaptureFailed{failure});
  }
}

boost::asio::awaitable<void> SessionTask::loop() {
  // Room events reach the loop through the inbox.
  boost::asio::co_spawn(
      args_.workers,
      [](std::shared_ptr<SessionRoom> room, std::weak_ptr<LoopInbox> weak_inbox) -> boost::asio::awaitable<void> {
        for (;;) {
          auto event = co_await room->next_event();
          auto inbox = weak_inbox.lock();
          if (!inbox) co_return;
          {
            std::lock_guard lock(inbox->lock);
            if (event) {
              inbox->room_events.push_back(std::move(*event));
            } else {
              inbox->room_ended = true;
            }
          }
          inbox->notify();
          if (!event) co_return;
        }
      }(room_, inbox_),
      boost::asio::detached);
  args_.handle->wake().listen([inbox = std::weak_ptr(inbox_)] {
    if (auto held = inbox.lock()) held->notify();
  });

  constexpr int source_count = 9;
  while (loop_head()) {
    // Sources in a rotated order, so that none starves another; the first that yields is handled.
    bool handled = false;
    bool keep = true;
    const int first = static_cast<int>(scan_random_() % source_count);
    for (int k = 0; k < source_count && !handled; ++k) {
      const auto now = SessionClock::now();
      switch ((first + k) % source_count) {
        case 0:
          if (inbox_->task_ended.exchange(false)) {
            tasks_.collect();
            handled = true;
          }
          break;
        case 1: {
          auto taken = args_.handle->try_take();
          if (auto* c = std::get_if<SessionCommand>(&taken)) {
            keep = handle_command(std::move(*c));
            handled = true;
          } else if (std::holds_alternative<SessionHandle::Closed>(taken)) {
            keep = false;
            handled = true;
          }
          break;
        }
        case 2:
          if (now >= next_chain_tick_) {
            next_due(next_chain_tick_, milliseconds(50), now);
            chain_tick();
            handled = true;
          }
          break;
        case 3: {
          std::optional<RepublishResult> result;
          {
            std::lock_guard lock(inbox_->lock);
            if (!inbox_->republishes.empty()) {
              result = std::move(inbox_->republishes.front());
              inbox_->republishes.pop_front();
            }
          }
          if (result) {
            keep = handle_republish(std::move(*result));
            handled = true;
          }
          break;
        }
        case 4: {
          std::optional<std::optional<records::VoiceStats>> sample;
          {
            std::lock_guard lock(inbox_->lock);
            if (!inbox_->samples.empty()) {
              sample = std::move(inbox_->samples.front());
              inbox_->samples.pop_front();
            }
          }
          if (sample) {
            keep = handle_sample(std::move(*sample));
            handled = true;
          }
          break;
        }
        case 5:
          if (now >= next_second_) {
            next_due(next_second_, seconds(1), now);
            keep = second_tick();
            handled = true;
          }
          break;
        case 6: {
          std::optional<SessionRoomEvent> event;
          bool ended = false;
          {
            std::lock_guard lock(inbox_->lock);
            if (!inbox_->room_events.empty()) {
              event = std::move(inbox_->room_events.front());
              inbox_->room_events.pop_front();
            } else {
              ended = inbox_->room_ended;
            }
          }
          if (event) {
            keep = handle_room_event(std::move(*event));
            handled = true;
          } else if (ended) {
            logger()->warn("[натив-голос] поток событий закрыт");
            keep = false;
            handled = true;
          }
          break;
        }
        case 7:
          if (inbox_->device_signal.exchange(false) && !endpoint_deadline_)
            endpoint_deadline_ = now + milliseconds(300);
          if (endpoint_deadline_ && now >= *endpoint_deadline_) {
            endpoint_deadline_.reset();
            keep = endpoint_change();
            handled = true;
          }
          break;
        case 8:
          if (publication_check_ && now >= publication_check_->deadline) {
            publication_check();
            handled = true;
          }
          break;
      }
    }
    if (!keep) co_return;
    if (handled) continue;
    // Nothing was ready: wait for a wake-up or the nearest deadline.
    auto deadline = std::min(next_chain_tick_, next_second_);
    if (endpoint_deadline_) deadline = std::min(deadline, *endpoint_deadline_);
    if (publication_check_) deadline = std::min(deadline, publication_check_->deadline);
    co_await (inbox_->wake.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable)) ||
              session_clock::sleep_until(deadline));
  }
}

}  // namespace quorin::native_voice
