#include "src/native_voice/glue/commands.h"

#include <algorithm>
#include <exception>

#include "src/lib/commands/command_runtime.h"
#include "src/lib/commands/reply.h"
#include "src/native_dsp/model_source.h"
#include "src/native_voice/capture_guards.h"
#include "src/native_voice/session_senders.h"
#include "src/native_voice/glue/checks.h"
#include "src/native_voice/glue/delivery.h"
#include "src/native_voice/glue/event_stream.h"
#include "src/native_voice/glue/jobs.h"
#include "src/native_voice/glue/ptt_follow.h"
#include "src/native_voice/platform_adapter.h"
#include "src/native_voice/state.h"

namespace quorin::native_voice_glue {

namespace {

using commands::Outcome;
using голос_натив::Empty;
using голос_натив::Running;
using голос_натив::Starting;
using голос_натив::ГолосНатив;
using Json = shell::Json;
using Job = std::move_only_function<Outcome()>;

std::shared_ptr<ГолосНатив> voice_of(const shell::Invocation& call) { return commands::managed<ГолосНатив>(call); }

// The calling window must be "main" showing the shell's own page.
std::expected<void, std::string> entry_checks(const shell::Invocation& call) {
  auto window = commands::calling_window(call);
  if (!window) return std::unexpected(window.error());
  return check_caller(*call.app, *window);
}

Outcome done(std::expected<void, std::string> outcome) {
  if (!outcome) return records::fail(outcome.error());
  return Json();
}

Json json_of(const std::string& serialized) { return Json::parse(serialized); }

// The job runs on the blocking pool holding its permit, which goes back before the call is answered.
// A job that cannot run or complete answers `unfinished` when it has one, else the failure text.
void hand_to_pool(shell::Responder responder, native_voice::Permit permit, Job job,
                  std::optional<Json> unfinished = std::nullopt) {
  auto failed = [unfinished](std::string description) -> Outcome {
    if (unfinished) return *unfinished;
    return records::fail(task_failed_prefix + description);
  };
  auto spawned =
      command_runtime().spawn_blocking([responder, failed, permit = std::move(permit), job = std::move(job)]() mutable {
        Outcome outcome = failed("задача прервана");
        try {
          outcome = job();
        } catch (const std::exception& failure) {
          outcome = failed(failure.what());
        } catch (...) {
          outcome = failed("неизвестный сбой");
        }
        { [[maybe_unused]] auto given_back = std::move(permit); }
        commands::answer(responder, std::move(outcome));
      });
  if (!spawned) commands::answer(responder, failed("пул блокирующих задач остановлен"));
}

// The running session of a steering command's rule, under the slot's lock, handed to `act`.
template <class Act>
Outcome on_running(ГолосНатив& voice, std::optional<std::uint64_t> session, Act act) {
  std::lock_guard guard(voice.slot->lock);
  auto running = session_rule(voice.slot->state, session);
  if (!running) return records::fail(running.error());
  return done(act(*(*running)->handle->commands));
}

// A posted steering command: entry checks, its arguments, then `act` on the running session.
template <class Decode>
void setter(shell::Invocation& call, Decode decode) {
  commands::posted(command_runtime(), call, [&](shell::Invocation& c) -> Outcome {
    if (auto checked = entry_checks(c); !checked) return records::fail(checked.error());
    const auto args = commands::arguments(c);
    auto session = args.optional_u64("session");
    if (!session) return records::fail(session.error());
    return decode(args, *voice_of(c), *session);
  });
}

void register_setters(commands::Registry& registry) {
  registry.add("native_voice_set_mic", [](shell::Invocation& call) {
    setter(call, [](const commands::Args& args, ГолосНатив& voice, std::optional<std::uint64_t> session) -> Outcome {
      auto enabled = args.flag("enabled");
      if (!enabled) return records::fail(enabled.error());
      return on_running(voice, session, [&](auto& h) { return native_voice::set_mic(h, *enabled); });
    });
  });
  registry.add("native_voice_set_deafen", [](shell::Invocation& call) {
    setter(call, [](const commands::Args& args, ГолосНатив& voice, std::optional<std::uint64_t> session) -> Outcome {
      auto deafened = args.flag("deafened");
      if (!deafened) return records::fail(deafened.error());
      return on_running(voice, session, [&](auto& h) { return native_voice::set_deafen(h, *deafened); });
    });
  });
  registry.add("native_voice_set_meters", [](shell::Invocation& call) {
    setter(call, [](const commands::Args& args, ГолосНатив& voice, std::optional<std::uint64_t> session) -> Outcome {
      auto every = args.u32("every");
      if (!every) return records::fail(every.error());
      return on_running(voice, session, [&](auto& h) { return native_voice::set_meters(h, *every); });
    });
  });
  registry.add("native_voice_set_processing", [](shell::Invocation& call) {
    setter(call, [](const commands::Args& args, ГолосНатив& voice, std::optional<std::uint64_t> session) -> Outcome {
      auto settings = args.record<records::MicSettings>("settings");
      if (!settings) return records::fail(settings.error());
      return on_running(voice, session, [&](auto& h) { return native_voice::set_processing(h, *settings); });
    });
  });
  registry.add("native_voice_heartbeat", [](shell::Invocation& call) {
    setter(call, [](const commands::Args& args, ГолосНатив& voice, std::optional<std::uint64_t> session) -> Outcome {
      auto slow = args.optional_flag("slow");
      if (!slow) return records::fail(slow.error());
      return on_running(voice, session, [&](auto& h) { return native_voice::heartbeat(h, slow->value_or(false)); });
    });
  });
  for (const bool screen : {false, true}) {
    auto arm = [screen](shell::Invocation& call) {
      setter(call,
             [screen](const commands::Args& args, ГолосНатив& voice, std::optional<std::uint64_t> session) -> Outcome {
               auto identity = args.text("identity");
               if (!identity) return records::fail(identity.error());
               auto volume = args.f32("volume");
               if (!volume) return records::fail(volume.error());
               return on_running(voice, session,
                                 [&](auto& h) { return native_voice::set_peer_volume(h, *identity, *volume, screen); });
             });
    };
    if (screen) {
      registry.add("native_voice_set_screen_volume", arm);
    } else {
      registry.add("native_voice_set_peer_volume", arm);
    }
  }
}

// A page gate command that contradicts the native key while following counts as stale.
void set_gate(shell::Invocation& call) {
  setter(call, [&call](const commands::Args& args, ГолосНатив& voice, std::optional<std::uint64_t> session) -> Outcome {
    auto open = args.flag("open");
    if (!open) return records::fail(open.error());
    std::lock_guard follow(voice.ptt_follow->lock);
    auto& f = voice.ptt_follow->fields;
    if (f.following) {
      if (f.page_gates < UINT32_MAX) ++f.page_gates;
      const bool focused = call.app->window_focused(call.window).value_or(false);
      const bool contradicts = (*open && !focused && !f.pressed) || (!*open && f.pressed);
      if ((!session || *session == f.followed_session) && contradicts) {
        if (f.stale_page_gates < UINT32_MAX) ++f.stale_page_gates;
        const auto since = f.last_change ? std::chrono::steady_clock::now() - *f.last_change
                                         : std::chrono::steady_clock::duration::zero();
        const auto lateness =
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
        f.worst_lateness_ms = std::max(f.worst_lateness_ms, lateness);
        return Json();
      }
    }
    return on_running(voice, session, [&](auto& h) { return native_voice::set_gate(h, *open); });
  });
}

void ptt_follow(shell::Invocation& call) {
  setter(call, [](const commands::Args& args, ГолосНатив& voice, std::optional<std::uint64_t> session) -> Outcome {
    auto release = args.optional_u32("releaseMs");
    if (!release) return records::fail(release.error());
    std::uint64_t running = 0;
    {
      std::lock_guard guard(voice.slot->lock);
      auto found = session_rule(voice.slot->state, session);
      if (!found) return records::fail(found.error());
      running = (*found)->session;
    }
    std::lock_guard follow(voice.ptt_follow->lock);
    auto& f = voice.ptt_follow->fields;
    const auto delay = release->has_value() ? std::min(**release, release_limit_ms) : 0U;
    if (f.following && *release && f.followed_session == running) {
      f.release_ms = delay;
      return Json();
    }
    if (f.following) close_report_window(f);
    if (!*release) {
      f.following = false;
      return Json();
    }
    f.following = true;
    f.followed_session = running;
    f.release_ms = delay;
    return done(set_session_gate(*voice.slot, running, f.pressed));
  });
}

void alive(shell::Invocation& call) {
  commands::at_once(call, [](shell::Invocation& c) -> Outcome {
    if (auto checked = entry_checks(c); !checked) return records::fail(checked.error());
    auto session = commands::arguments(c).optional_u64("session");
    if (!session) return records::fail(session.error());
    auto voice = voice_of(c);
    std::lock_guard guard(voice->slot->lock);
    const auto* running = std::get_if<Running>(&voice->slot->state);
    return running && (!*session || **session == running->session) && running->handle->thread &&
           !running->handle->thread->finished();
  });
}

void event_ack(shell::Invocation& call) {
  commands::at_once(call, [](shell::Invocation& c) -> Outcome {
    if (auto checked = entry_checks(c); !checked) return records::fail(checked.error());
    const auto args = commands::arguments(c);
    auto session = args.u64("session");
    if (!session) return records::fail(session.error());
    auto sequence = args.u64("sequence");
    if (!sequence) return records::fail(sequence.error());
    const auto in_range = [](std::uint64_t n) { return n >= 1 && n <= page_number_limit; };
    if (!in_range(*session) || !in_range(*sequence)) return records::fail("invalid native event acknowledgement");
    auto voice = voice_of(c);
    std::shared_ptr<EventStream> stream;
    {
      std::lock_guard guard(voice->event_stream->lock);
      if (voice->event_stream->stream && voice->event_stream->stream->session() == *session) {
        stream = voice->event_stream->stream;
      }
    }
    if (!stream) return Json();
    if (auto next = stream->acknowledge(*sequence)) ack_event(*c.app, stream, std::move(*next));
    return Json();
  });
}

void start(shell::Invocation& call, const Environment& environment) {
  auto refused = [&](std::string text) { call.responder.reject(std::move(text)); };
  if (auto checked = entry_checks(call); !checked) return refused(checked.error());
  auto args = commands::arguments(call).record<records::StartArgs>("args");
  if (!args) return refused(args.error());
  if (!room_address_allowed(args->url, environment.media.hosts)) return refused(closed_reason(room_not_allowed));
  if (!token_shaped(args->token)) return refused(closed_reason(token_not_jwt));
  if (args->peer_volumes.size() > records::kMaxPeerVolumes ||
      !std::ranges::all_of(args->peer_volumes, [](const records::PeerVolume& p) {
        return native_voice::is_valid_peer_identity(p.identity, p.volume);
      })) {
    return refused(closed_reason(invalid_start_arguments));
  }
  for (const auto* device : {&args->recording_device, &args->playout_device}) {
    if (auto valid = native_voice::validate_device_argument(*device); !valid)
      return refused(closed_reason(valid.error()));
  }
  auto voice = voice_of(call);
  StartRequest request{call.app,
                       call.window,
                       voice->session_counter->fetch_add(1) + 1,
                       voice->start_generation->load(),
                       std::move(*args),
                       voice,
                       environment.platform()};
  // The task decides before any blocking work whether the raise may still go ahead.
  auto task = [responder = call.responder, request = std::move(request)]() mutable {
    auto& v = *request.voice;
    if (v.start_generation->load() != request.generation) return (void)responder.reject(raise_cancelled);
    if (v.raise_mark->load() > request.session) return (void)responder.reject(raise_overtaken);
    auto permit = v.permits->start->try_take();
    if (!permit) return (void)responder.reject(capacity_exhausted);
    hand_to_pool(responder, std::move(*permit), [request = std::move(request)]() mutable -> Outcome {
      auto result = start_session(std::move(request));
      if (!result) return records::fail(result.error());
      return json_of(result->serialize());
    });
  };
  if (!command_runtime().spawn(std::move(task))) {
    call.responder.reject(task_failed_prefix + std::string("рантайм команд остановлен"));
  }
}

std::string outcome_text(native_voice::DetachOutcome outcome) { return Json::parse(native_voice::serialize(outcome)); }

void stop(shell::Invocation& call) {
  auto refused = [&](std::string text) { call.responder.reject(std::move(text)); };
  if (auto checked = entry_checks(call); !checked) return refused(checked.error());
  auto session = commands::arguments(call).optional_u64("session");
  if (!session) return refused(session.error());
  auto voice = voice_of(call);
  StopRequest request{*session, voice->session_counter->load(), voice};
  if (!*session) voice->start_generation->fetch_add(1);
  std::shared_ptr<EventStream> stream;
  {
    std::lock_guard guard(voice->event_stream->lock);
    auto& held = voice->event_stream->stream;
    if (held && (!*session || held->session() == **session)) stream = held;
  }
  if (stream) stream->close();
  bool asked_to_stop = false;
  {
    std::lock_guard guard(voice->slot->lock);
    auto& state = voice->slot->state;
    if (auto* starting = std::get_if<Starting>(&state); starting && (!*session || **session == starting->session)) {
      starting->cancel->store(true);
      native_voice::capture_output_owner::silence_current();
    } else if (auto* running = std::get_if<Running>(&state); running && (!*session || **session == running->session)) {
      native_voice::request_stop(*running->handle);
      asked_to_stop = true;
    }
  }
  // From here on the stop has begun: whatever keeps its job from ending answers "Detached" (asked
  // to stop, the end not confirmed), never a refusal; so does a stop that finds the other stops
  // holding every blocking thread, or "AlreadyGone" when it found nothing to stop.
  const auto without_job = Json(
      outcome_text(asked_to_stop ? native_voice::DetachOutcome::Detached : native_voice::DetachOutcome::AlreadyGone));
  auto permit = voice->permits->stop->try_take();
  if (!permit) return (void)call.responder.resolve(without_job);
  hand_to_pool(
      call.responder, std::move(*permit),
      [request = std::move(request)]() -> Outcome { return Json(outcome_text(stop_session(request))); },
      Json(outcome_text(native_voice::DetachOutcome::Detached)));
}

void change_devices(shell::Invocation& call) {
  auto refused = [&](std::string text) { call.responder.reject(std::move(text)); };
  if (auto checked = entry_checks(call); !checked) return refused(checked.error());
  const auto args = commands::arguments(call);
  auto session = args.optional_u64("session");
  if (!session) return refused(session.error());
  auto recording = args.optional_text("recording");
  if (!recording) return refused(recording.error());
  auto playout = args.optional_text("playout");
  if (!playout) return refused(playout.error());
  for (const auto* device : {&*recording, &*playout}) {
    if (auto valid = native_voice::validate_device_argument(*device); !valid) return refused(valid.error());
  }
  auto voice = voice_of(call);
  auto handle = current_session(*voice->slot, *session);
  if (!handle) return refused(handle.error());
  if (!*handle) return refused(no_session);
  auto permit = voice->permits->devices->try_take();
  if (!permit) {
    native_voice::release_shared_state(*handle);
    return refused(capacity_exhausted);
  }
  hand_to_pool(call.responder, std::move(*permit),
               [handle = std::move(*handle), recording = std::move(*recording),
                playout = std::move(*playout)]() mutable -> Outcome {
                 auto names = set_devices(std::move(handle), std::move(recording), std::move(playout));
                 if (!names) return records::fail(names.error());
                 return Json::array({names->recording, names->playout});
               });
}

void stats(shell::Invocation& call) {
  auto refused = [&](std::string text) { call.responder.reject(std::move(text)); };
  auto session = commands::arguments(call).optional_u64("session");
  if (!session) return refused(session.error());
  if (auto checked = entry_checks(call); !checked) return refused(checked.error());
  auto voice = voice_of(call);
  auto handle = current_session(*voice->slot, *session);
  if (!handle) return refused(handle.error());
  if (!*handle) return (void)call.responder.resolve(nullptr);
  auto permit = voice->permits->stats->try_take();
  if (!permit) {
    native_voice::release_shared_state(*handle);
    return refused(capacity_exhausted);
  }
  hand_to_pool(call.responder, std::move(*permit), [handle = std::move(*handle)]() mutable -> Outcome {
    auto stats = query_stats(std::move(handle));
    if (!stats) return records::fail(stats.error());
    return json_of(stats->serialize());
  });
}

void devices(shell::Invocation& call, const Environment& environment) {
  auto refused = [&](std::string text) { call.responder.reject(std::move(text)); };
  if (auto checked = entry_checks(call); !checked) return refused(checked.error());
  auto voice = voice_of(call);
  std::shared_ptr<native_voice::SessionHandle> handle;
  {
    std::lock_guard guard(voice->slot->lock);
    if (std::holds_alternative<Starting>(voice->slot->state)) return refused(session_starting);
    if (auto* running = std::get_if<Running>(&voice->slot->state))
      handle = native_voice::shared_state(*running->handle);
  }
  auto permit = voice->permits->devices->try_take();
  if (!permit) {
    if (handle) native_voice::release_shared_state(handle);
    return refused(capacity_exhausted);
  }
  hand_to_pool(call.responder, std::move(*permit),
               [handle = std::move(handle), platform = environment.platform()]() mutable -> Outcome {
                 auto lists = query_devices(std::move(handle), *platform);
                 if (!lists) return records::fail(lists.error());
                 return json_of(lists->serialize());
               });
}

}  // namespace

Environment program_environment() { return {media_room_setting_from_environment(), native_voice::program_platform}; }

void register_commands(commands::Registry& registry, Environment environment) {
  auto shared = std::make_shared<const Environment>(std::move(environment));
  // The echo processing and the device layer ship with the program: native voice runs wherever it does.
  registry.add("native_voice_supported", [](shell::Invocation& call) {
    commands::at_once(call, [](shell::Invocation& c) -> Outcome {
      if (auto checked = entry_checks(c); !checked) return records::fail(checked.error());
      return true;
    });
  });
  registry.add("native_voice_capabilities", [shared](shell::Invocation& call) {
    commands::at_once(call, [&](shell::Invocation& c) -> Outcome {
      if (auto checked = entry_checks(c); !checked) return records::fail(checked.error());
      records::NativeVoiceCapabilities capabilities{true, true, native_dsp::model_source_registered(),
                                                    shared->media.hosts, shared->grant_safe_receive_levels};
      return json_of(capabilities.serialize());
    });
  });
  registry.add("native_voice_start", [shared](shell::Invocation& call) { start(call, *shared); });
  registry.add("native_voice_stop", stop);
  registry.add("native_voice_set_devices", change_devices);
  registry.add("native_voice_stats", stats);
  registry.add("native_voice_devices", [shared](shell::Invocation& call) { devices(call, *shared); });
  registry.add("native_voice_event_ack", event_ack);
  registry.add("native_voice_alive", alive);
  registry.add("native_voice_set_gate", set_gate);
  registry.add("native_voice_ptt_follow", ptt_follow);
  register_setters(registry);
}

}  // namespace quorin::native_voice_glue
