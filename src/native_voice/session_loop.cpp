// The session loop: the checks of every turn, then the first ready of its sources.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/log.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/deadline_race.h"
#include "src/native_voice/participants.h"
#include "src/native_voice/session_task.h"
#include "src/native_voice/stats_probes.h"
#include "src/native_voice/subscriptions.h"
#include "src/native_voice/session_log.h"

namespace quorin::native_voice {

using namespace boost::asio::experimental::awaitable_operators;
namespace ev = records::voice_event;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {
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

boost::asio::awaitable<void> answer_stats_query(std::shared_ptr<SessionRoom> room, records::VoiceStats values,
                                                command::QueryStats query) {
  auto rtp = co_await collect_rtp_stats(room);
  query.reply.send(with_session_part(rtp.value_or(records::VoiceStats{}), values));
}

boost::asio::awaitable<void> sample_stats(std::shared_ptr<SessionRoom> room, std::weak_ptr<LoopInbox> weak_inbox) {
  auto sample = co_await collect_rtp_stats(room);
  if (auto inbox = weak_inbox.lock()) inbox->deliver(&LoopInbox::samples, std::move(sample));
}
}  // namespace

bool SessionTask::reconnecting() const {
  return reconnect_since_.has_value() || room_->connection_state() == room::ConnectionState::reconnecting;
}

bool SessionTask::granted() { return may_publish_microphone(room_->local_permission(), publishing_.grant); }

bool SessionTask::capture_watch_holds_now() const {
  return capture_watch_holds(stats_.capture_watch, publishing_.current, publishing_.mic_track, publishing_.epoch,
                             devices_.recording.id);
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

// Grant and publication upkeep of every turn.
bool SessionTask::upkeep() {
  const bool was_no_grant = mic_.no_grant;
  const bool had_grant = publishing_.grant != 0;
  const bool now_granted = granted();
  mic_.no_grant = !now_granted || publishing_.mute_noticed;
  if (!now_granted) {
    publishing_.check.reset();
    publishing_.restore_deadline.reset();
    publishing_.removed_during_reconnect = false;
    if (publishing_.republish) {
      publishing_.republish->cancelled = true;
      publishing_.republish->track->set_muted(true);
      publishing_.republish->track->set_media_enabled(false);
    }
    if (publishing_.mic_track) {
      publishing_.mic_track->set_muted(true);
      publishing_.mic_track->set_media_enabled(false);
      publishing_.mic_track.reset();
    }
    if (publishing_.current) {
      unpublish(publishing_.current->sid, "право отнято");
      publishing_.current.reset();
    }
  } else if (!had_grant && !publishing_.current) {
    publishing_.restore_deadline = SessionClock::now();
  }
  if (mic_.no_grant != was_no_grant) {
    apply_mic_state(publishing_.mic_track.get(), mic_);
    context_.emit(ev::MicMuted{mic_.no_grant, ev::MuteSource::server});
  }
  if (publishing_.republish) {
    if (publishing_.republish->cancelled || reconnecting()) {
      publishing_.republish->track->set_muted(true);
      publishing_.republish->track->set_media_enabled(false);
    } else if (!(publishing_.republish->snapshot == mic_)) {
      apply_mic_state(publishing_.republish->track.get(), mic_);
      publishing_.republish->snapshot = mic_;
      if (publishing_.republish->republication) publishing_.republish->track->set_media_enabled(false);
    }
  }
  if (stats_.capture_watch && !(mic_.transmits() && !reconnecting() && capture_watch_holds_now()))
    stats_.capture_watch.reset();
  if (pending_failure_) return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
  if (publishing_.current && publishing_.current->dtx != dtx_wish()) {
    publishing_.current->dtx = dtx_wish();
    room_->set_dtx(publishing_.current->sid, publishing_.current->dtx);
  }
  // The echo canceller cannot work on what DTX leaves out: such a publication is made again without.
  if (chain_->settings().echo_cancellation && publishing_.with_dtx && publishing_.current && !publishing_.republish &&
      !reconnecting() && !publishing_.removed_during_reconnect && !args_.handle->mic_cut_pending()) {
    auto old_sid = publishing_.current->sid;
    publishing_.current.reset();
    if (publishing_.mic_track) {
      publishing_.mic_track->set_muted(true);
      publishing_.mic_track->set_media_enabled(false);
      publishing_.mic_track.reset();
    }
    publishing_.check.reset();
    stats_.capture_watch.reset();
    publishing_.restore_deadline.reset();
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
    apply_mic_state(publishing_.mic_track.get(), mic_);
    if (mic_.transmits() && !reconnecting() && granted()) {
      watch_publication(publishing_, *room_);
    } else {
      publishing_.check.reset();
    }
    if (auto* m = std::get_if<command::SetMic>(&c)) {
      logger()->info("[натив-голос] микрофон {}", m->enabled ? "включён" : "выключен");
    }
  } else if (auto* sd = std::get_if<command::SetDevices>(&c)) {
    auto answer = set_devices(*sd);
    sd->reply.send(std::move(answer));
  } else if (auto* f = std::get_if<command::SetDeafen>(&c)) {
    remote_.deafened = f->deafened;
    mix();
    if (!subscription_pass()) return false;
    logger()->info("[натив-голос] {}", remote_.deafened ? "оглох" : "слышу");
  } else if (auto* v = std::get_if<command::SetPeerVolume>(&c)) {
    if (remote_.known.contains(v->identity)) {
      remote_.peer_volumes[v->identity] = v->volume;
      mix();
      return subscription_pass();
    }
  } else if (auto* sv = std::get_if<command::SetScreenVolume>(&c)) {
    if (remote_.known.contains(sv->identity)) {
      remote_.screen_volumes[sv->identity] = sv->volume;
      mix();
      return subscription_pass();
    }
  } else if (auto* h = std::get_if<command::Heartbeat>(&c)) {
    last_page_sign_ = now;
    page_slow_ = h->slow;
    if (mic_.watchdog_muted) {
      mic_.watchdog_muted = false;
      apply_mic_state(publishing_.mic_track.get(), mic_);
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
  if (auto heard = echo_->tick(settings_, !remote_.subscriptions.empty(), std::chrono::steady_clock::now())) {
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
    if (publishing_.restore_deadline) publishing_.restore_deadline = now + seconds(10);
    stats_.next_sample = now + config_.sample_period;
    stats_.capture_strikes = stats_.playout_strikes = 0;
    stats_.rebaseline = true;
  }
  if (config_.page_silence_limit) {
    auto limit = *config_.page_silence_limit;
    if (page_slow_ && limit < seconds(75)) limit = seconds(75);
    const auto silence = now - last_page_sign_;
    if (!mic_.watchdog_muted && mic_.mic_on && silence > limit) {
      mic_.watchdog_muted = true;
      apply_mic_state(publishing_.mic_track.get(), mic_);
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
  if (publishing_.restore_deadline && now >= *publishing_.restore_deadline && !publishing_.current &&
      !publishing_.republish && !reconnecting() && granted()) {
    publishing_.restore_deadline.reset();
    logger()->warn("[натив-голос] публикация не вернулась за срок — публикую сам");
    if (!start_republish("после снятия")) {
      return leave_with(ev::Disconnected{*std::exchange(pending_failure_, std::nullopt)});
    }
  }
  const bool sender_expected =
      granted() && (publishing_.current || publishing_.removed_during_reconnect ||
                    (publishing_.republish && !publishing_.republish->cancelled) || reconnecting());
  if (sender_expected || !facade_->initialized(Flow::recording)) {
    stats_.unsent_warned = false;
  } else if (auto stopped = facade_->stop_recording(); stopped) {
    stats_.unsent_warned = false;
    logger()->warn("[натив-голос] запись шла без отправителя — остановлена");
  } else if (!stats_.unsent_warned) {
    stats_.unsent_warned = true;
    logger()->error("[натив-голос] запись идёт без отправителя, остановить не удалось: {}", display(stopped.error()));
  }
  if (now >= stats_.next_sample && !stats_.sample_in_flight) {
    stats_.next_sample = now + config_.sample_period;
    stats_.sample_in_flight = true;
    stats_.capture_watch.reset();
    if (mic_.transmits() && !reconnecting() && !context_.cancelled() && granted()) {
      stats_.capture_watch = take_capture_watch(publishing_.current, publishing_.mic_track, publishing_.epoch,
                                                devices_.recording.id, *args_.handle);
    }
    tasks_.spawn(sample_stats(room_, inbox_));
  }
  return true;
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
          if (inbox_->device_signal.exchange(false) && !devices_.endpoint_deadline)
            devices_.endpoint_deadline = now + milliseconds(300);
          if (devices_.endpoint_deadline && now >= *devices_.endpoint_deadline) {
            devices_.endpoint_deadline.reset();
            keep = endpoint_change();
            handled = true;
          }
          break;
        case 8:
          if (publishing_.check && now >= publishing_.check->deadline) {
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
    if (devices_.endpoint_deadline) deadline = std::min(deadline, *devices_.endpoint_deadline);
    if (publishing_.check) deadline = std::min(deadline, publishing_.check->deadline);
    co_await (inbox_->wake.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable)) ||
              session_clock::sleep_until(deadline));
  }
}

}  // namespace quorin::native_voice
