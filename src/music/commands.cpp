#include "src/music/commands.h"

#include <limits>

#include "records/music.h"
#include "src/lib/commands/command_runtime.h"
#include "src/lib/commands/reply.h"
#include "src/music/launch.h"
#include "src/music/state.h"

namespace quorin::music {

namespace {

using commands::Outcome;
using shell::Json;
using Refusal = records::MusicControlRefusal;

constexpr std::size_t kMaxStartKeyBytes = 64;
constexpr std::uint64_t kMaxSeekMs = 86'400'000;

Outcome refuse(std::string text) { return records::fail(std::move(text)); }

std::shared_ptr<MusicNativeState> state_of(const shell::Invocation& call) {
  return call.app->state().try_get<MusicNativeState>();
}

Outcome native_status(shell::Invocation& call, PageCheck check) {
  if (auto refusal = window_refusal(call, check)) return refuse(*refusal);
  auto state = state_of(call);
  if (!state) return refuse("music_state_unavailable");
  std::lock_guard lock(state->mutex);
  const auto& preview = state->fields.preview;
  records::MusicNativeStatus status;
  status.capture_active = preview && preview->active->load() && preview->worker && capture_active(*preview->worker);
  return Json::parse(status.serialize());
}

Outcome native_stop(shell::Invocation& call, PageCheck check) {
  if (auto refusal = window_refusal(call, check)) return refuse(*refusal);
  auto generation = commands::arguments(call).optional_u64("generation");
  if (!generation) return refuse(generation.error());
  auto state = state_of(call);
  if (!state) return refuse("music_state_unavailable");
  std::lock_guard lock(state->mutex);
  stop_preview(state->fields, *generation);
  return Json(nullptr);
}

Outcome preview_begin(shell::Invocation& call, PageCheck check) {
  auto args = commands::arguments(call);
  auto explicit_consent = args.flag("explicitConsent");
  auto authenticated = args.flag("authenticated");
  auto hidden = args.flag("hidden");
  auto epoch = args.u64("accountEpoch");
  for (const auto* failed : {&explicit_consent, &authenticated, &hidden}) {
    if (!*failed) return refuse(failed->error());
  }
  if (!epoch) return refuse(epoch.error());
  if (auto refusal = window_refusal(call, check)) return refuse(*refusal);
  if (!*explicit_consent) return refuse("no_consent");
  if (!*authenticated || *epoch == 0) return refuse("unauthenticated");
  if (*hidden) return refuse("hidden");
  auto state = state_of(call);
  if (!state) return refuse("music_state_unavailable");
  std::lock_guard lock(state->mutex);
  auto& f = state->fields;
  if (f.generation == std::numeric_limits<std::uint64_t>::max()) return refuse("music_generation_exhausted");
  stop_preview(f, std::nullopt);
  Preview preview;
  preview.generation = ++f.generation;
  preview.consent = Consent{*explicit_consent, *authenticated, *hidden, *epoch};
  f.preview = std::move(preview);
  return Json::parse(records::MusicPreviewBegin{f.generation}.serialize());
}

bool preview_current(const MusicNativeState::Fields& f, std::uint64_t generation) {
  return f.preview && f.preview->generation == generation && f.preview->active->load();
}

Outcome preview_start(shell::Invocation& call, PageCheck check) {
  auto args = commands::arguments(call);
  auto generation = args.u64("generation");
  if (!generation) return refuse(generation.error());
  auto key = args.text("sourceKey");
  if (!key) return refuse(key.error());
  if (auto refusal = window_refusal(call, check)) return refuse(*refusal);
  if (key->size() > kMaxStartKeyBytes) return refuse("no_source");
  auto state = state_of(call);
  if (!state) return refuse("music_state_unavailable");
  std::lock_guard lock(state->mutex);
  auto& f = state->fields;
  if (!preview_current(f, *generation)) return refuse("cancelled");
  auto& preview = *f.preview;
  if (preview.worker) return refuse("already_started");
  std::size_t position = 0;
  std::u16string identity;
  for (std::size_t i = 0; i < preview.sources.size() && position == 0; ++i) {
    if (preview.sources[i].key == *key) {
      position = i + 1;
      identity = preview.sources[i].identity;
    }
  }
  if (position == 0) return refuse("no_source");
  const EventBinding binding{call.app, call.window, *key, *generation, preview.active, check, state->clock};
  auto launched = launch_preview(LaunchRequest{preview.consent, position, *key, std::move(identity), preview.active,
                                               state->worker_busy, state->backend, state->clock,
                                               preview_emitter(binding), command_emitter(binding)});
  if (auto* refusal = std::get_if<std::string>(&launched)) return refuse(*refusal);
  preview.chosen_key = *key;
  preview.worker = std::get<std::shared_ptr<PreviewSession>>(launched);
  return Json(nullptr);
}

Outcome control_reply(std::optional<Refusal> reason) {
  return Json::parse(records::MusicControlReply{!reason, reason}.serialize());
}

std::optional<Refusal> refusal_named(const std::string& text) {
  for (auto r : {Refusal::no_source, Refusal::invalid_command, Refusal::cancelled, Refusal::changed, Refusal::busy,
                 Refusal::stale_command}) {
    if (records::name_of(r) == text) return r;
  }
  return Refusal::cancelled;
}

std::optional<Action> action_named(std::string_view text, const std::optional<std::uint64_t>& position) {
  if (text == "seek") return position && *position <= kMaxSeekMs ? std::optional(Action::seek) : std::nullopt;
  if (position) return std::nullopt;
  if (text == "play") return Action::play;
  if (text == "pause") return Action::pause;
  if (text == "previous") return Action::previous;
  if (text == "next") return Action::next;
  return std::nullopt;
}

Outcome preview_control(shell::Invocation& call, PageCheck check) {
  auto args = commands::arguments(call);
  auto generation = args.u64("generation");
  auto request_id = args.u64("requestId");
  auto expected_revision = args.u64("expectedRevision");
  for (const auto* failed : {&generation, &request_id, &expected_revision}) {
    if (!*failed) return refuse(failed->error());
  }
  auto key = args.text("sourceKey");
  if (!key) return refuse(key.error());
  auto action_text = args.text("action");
  if (!action_text) return refuse(action_text.error());
  auto position = args.optional_u64("positionMs");
  if (!position) return refuse(position.error());
  if (auto refusal = window_refusal(call, check)) return refuse(*refusal);
  if (key->size() > kMaxStartKeyBytes) return control_reply(Refusal::no_source);
  const auto action = action_named(*action_text, *position);
  if (!action) return control_reply(Refusal::invalid_command);
  auto state = state_of(call);
  if (!state) return refuse("music_state_unavailable");
  std::lock_guard lock(state->mutex);
  auto& f = state->fields;
  if (!preview_current(f, *generation)) return control_reply(Refusal::cancelled);
  if (!f.preview->chosen_key || *f.preview->chosen_key != *key || !f.preview->worker)
    return control_reply(Refusal::no_source);
  auto answer = queue_control(*f.preview->worker, *request_id, *expected_revision, *action, position->value_or(0));
  return control_reply(answer ? refusal_named(*answer) : std::nullopt);
}

// Lets the listing slot go on every path.
struct ListingClaim {
  std::shared_ptr<std::atomic<bool>> flag;
  ListingClaim(const ListingClaim&) = delete;
  ListingClaim(ListingClaim&& other) noexcept : flag(std::move(other.flag)) {}
  explicit ListingClaim(std::shared_ptr<std::atomic<bool>> f) : flag(std::move(f)) {}
  ~ListingClaim() { release(); }
  void release() {
    if (flag) flag->store(false);
    flag.reset();
  }
};

void preview_sources(shell::Invocation& call, PageCheck check) {
  const auto& responder = call.responder;
  auto generation = commands::arguments(call).u64("generation");
  if (!generation) return (void)responder.reject(generation.error());
  if (auto refusal = window_refusal(call, check)) return (void)responder.reject(*refusal);
  auto state = state_of(call);
  if (!state) return (void)responder.reject("music_state_unavailable");
  Consent consent;
  std::shared_ptr<std::atomic<bool>> active;
  std::shared_ptr<Wake> wake;
  std::optional<ListingClaim> claim;
  {
    std::lock_guard lock(state->mutex);
    auto& f = state->fields;
    if (!preview_current(f, *generation)) return (void)responder.reject("cancelled");
    bool idle = false;
    if (!state->listing->compare_exchange_strong(idle, true)) return (void)responder.reject("busy");
    claim.emplace(state->listing);
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(state->clock->now() - state->created);
    if (std::holds_alternative<Refused>(rate_limiter_check(f.limiter, static_cast<std::uint64_t>(since.count()))))
      return (void)responder.reject("rate_limited");
    consent = f.preview->consent;
    active = f.preview->active;
    wake = f.preview->stopped;
  }
  auto job = [responder, state, consent, active, wake, generation = *generation, window = call.window, app = call.app,
              check, claim = std::move(*claim)]() mutable {
    auto listed = list_sources(consent, active, wake, *state->backend, *state->clock);
    // The window is asked again on the main thread, where window calls belong.
    auto finish = [responder, state, listed = std::move(listed), generation, window, app, check,
                   claim = std::make_shared<ListingClaim>(std::move(claim))]() mutable {
      auto outcome = [&]() -> Outcome {
        if (!listed) return refuse(listed.error());
        if (auto refusal = window_refusal(app, window, check)) return refuse(*refusal);
        std::vector<records::MusicSource> reply;
        std::lock_guard lock(state->mutex);
        auto& f = state->fields;
        if (!preview_current(f, generation)) return refuse("cancelled");
        f.preview->sources = std::move(*listed);
        for (const auto& s : f.preview->sources) reply.push_back({s.key, s.label});
        return Json::parse(records::serialize_sources(reply));
      }();
      // The slot is free before the answer, so a listing asked right after it is not refused as busy.
      claim->release();
      commands::answer(responder, std::move(outcome));
    };
    app->post(std::move(finish));
  };
  if (!command_runtime().spawn_blocking(std::move(job))) responder.reject("windows_unavailable");
}

}  // namespace

void register_commands(commands::Registry& registry, PageCheck check) {
  registry.add("music_native_status", [check](shell::Invocation& c) {
    commands::at_once(c, [check](auto& x) { return native_status(x, check); });
  });
  registry.add("music_native_stop", [check](shell::Invocation& c) {
    commands::at_once(c, [check](auto& x) { return native_stop(x, check); });
  });
  registry.add("music_preview_begin", [check](shell::Invocation& c) {
    commands::posted(command_runtime(), c, [check](auto& x) { return preview_begin(x, check); });
  });
  registry.add("music_preview_start", [check](shell::Invocation& c) {
    commands::posted(command_runtime(), c, [check](auto& x) { return preview_start(x, check); });
  });
  registry.add("music_preview_control", [check](shell::Invocation& c) {
    commands::posted(command_runtime(), c, [check](auto& x) { return preview_control(x, check); });
  });
  registry.add("music_preview_sources", [check](shell::Invocation& c) { preview_sources(c, check); });
}

}  // namespace quorin::music
