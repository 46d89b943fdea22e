#include "src/overlay_host/host.h"

#include <unistd.h>

#include <algorithm>

#include "base/log.h"
#include "src/overlay_host/scheme.h"

namespace quorin::overlay_host {

namespace {

using namespace std::chrono_literals;

constexpr auto kCreationLimit = 10s;
constexpr auto kPushLimit = 2s;
// X keeps a closed game's window as the active one until another takes its place, so no foreground
// change tells of the game's end: while a game's overlay window lives, its game is looked at this often.
constexpr auto kGameCheck = 1s;
constexpr std::uint8_t kWindowBudget = 3;
constexpr char kApplicationFrameHost[] = "applicationframehost.exe";

auto logger() { return log::to("app_lib::overlay_host"); }

bool in_flight(WindowPhase phase) { return phase == WindowPhase::loading || phase == WindowPhase::loaded; }
bool live(WindowPhase phase) { return phase != WindowPhase::none && phase != WindowPhase::retired; }

void earliest(std::optional<Instant>& at, Instant candidate) { at = at ? std::min(*at, candidate) : candidate; }

std::optional<Instant> earliest_card_deadline(const OverlayHost& host) {
  std::optional<Instant> at;
  for (const auto& card : host.cards)
    if (auto found = host.deadlines.find(card.id); found != host.deadlines.end()) earliest(at, found->second);
  return at;
}

// The JSON text of a JSON string: the state goes into the page as data, never as code.
std::string string_literal(const std::string& text) { return shell::Json(text).dump(-1, ' ', true); }

std::string state_json(const OverlayHost& host, std::uint64_t revision, bool visible) {
  std::string out;
  records::JsonWriter w(out);
  w.begin_object().key("revision").put(revision).key("settings");
  host.settings.display.write(w);
  w.key("voice");
  if (visible && host.voice && voice_shows(*host.voice))
    host.voice->write(w);
  else
    w.null();
  w.key("deck");
  records::Deck deck;
  if (visible) deck = {host.cards, host.count};
  deck.write(w);
  w.end_object();
  return out;
}

struct Host {
  std::shared_ptr<OverlayHost> state;
  std::shared_ptr<HostParts> parts;
};

std::optional<Host> host_of(shell::App& app) {
  auto state = app.state().try_get<OverlayHost>();
  auto parts = app.state().try_get<HostParts>();
  if (!state || !parts || !parts->window) return std::nullopt;
  return Host{std::move(state), std::move(parts)};
}

void push_invisible(OverlayHost& host, Instant now) {
  host.page_visible = false;
  ++host.revision;
  host.pending = PendingPush::invisible;
  host.pending_for.reset();
  host.push_deadline = now + kPushLimit;
}

void destroy_overlay_window(shell::App& app, OverlayWindow& window) {
  if (!window.exists()) {
    on_overlay_window_event(app, std::string(kOverlayLabel));
    return;
  }
  window.hide();
  if (auto destroyed = window.destroy(); !destroyed) logger()->warn("overlay destroy: {}", destroyed.error());
}

// With the host locked; unlocks it.
void go_dormant(OverlayHost& host, OverlayWindow& window, std::unique_lock<std::mutex>& lock, Instant now) {
  host.target.reset();
  host.candidate.reset();
  host.candidate_window.reset();
  host.cache.clear();
  host.shown.reset();
  host.change = false;
  std::optional<std::string> script;
  const std::uint64_t generation = host.generation;
  if (host.page_visible) {
    push_invisible(host, now);
    script = build_state_script(host, host.revision, false);
  }
  const std::uint64_t revision = host.revision;
  lock.unlock();
  window.detach_hooks();
  if (!window.exists()) return;
  window.hide();
  if (script) window.run_script(*script, generation, revision);
}

bool check_window_budget(OverlayHost& host, const GameIdentity& target, Instant now) {
  if (host.phase != WindowPhase::none || host.attempts >= kWindowBudget) return false;
  ++host.attempts;
  ++host.generation;
  host.phase = WindowPhase::loading;
  host.creation_deadline = now + kCreationLimit;
  logger()->info("overlay window creation {}/{} (pid {}, hwnd {}, generation {})", host.attempts, kWindowBudget,
                 target.pid, target.window, host.generation);
  if (host.attempts == kWindowBudget)
    logger()->warn("overlay window creation budget exhausted (pid {}, hwnd {})", target.pid, target.window);
  return true;
}

}  // namespace

void manage_inbox(shell::App& app, HostParts parts) {
  if (!parts.clock) parts.clock = [] { return std::chrono::steady_clock::now(); };
  auto inbox = std::make_shared<Inbox>();
  inbox->clock = parts.clock;
  app.state().manage(std::make_shared<OverlayHost>());
  app.state().manage(std::move(inbox));
  app.state().manage(std::make_shared<HostParts>(std::move(parts)));
}

void wake(shell::App& app, Wake wake) {
  app.post([&app, wake] { tick(app, wake); });
}

std::string build_state_script(const OverlayHost& host, std::uint64_t revision, bool visible) {
  return "(window.dispatchEvent(new CustomEvent('overlay://state',{detail:JSON.parse(" +
         string_literal(state_json(host, revision, visible)) + ")})),window.__quorinOverlayReady===true)";
}

void close_overlay_window(shell::App& app, std::uint64_t generation) {
  auto found = host_of(app);
  if (!found) return;
  OverlayHost& host = *found->state;
  {
    std::lock_guard lock(host.mutex);
    if (generation != host.generation || !live(host.phase)) return;
    host.phase = WindowPhase::retired;
    host.pending = PendingPush::none;
    host.shown.reset();
    host.page_visible = false;
    logger()->warn("overlay window generation {} failed", generation);
  }
  destroy_overlay_window(app, *found->parts->window);
}

void tick(shell::App& app, Wake wake) {
  auto found = host_of(app);
  if (!found) return;
  OverlayHost& host = *found->state;
  OverlayWindow& window = *found->parts->window;
  const WakeReason reason = wake.reason;
  if (reason == WakeReason::window_failed) return close_overlay_window(app, wake.generation);

  // 1. Take the newest snapshot and expire cards.
  const Instant now = found->parts->clock();
  std::unique_lock lock(host.mutex);
  const std::uint64_t generation = host.generation;
  Applied applied;
  bool took_snapshot = false;
  if (auto inbox = app.state().try_get<Inbox>()) {
    std::optional<records::Push> taken;
    std::optional<SessionMeta> meta;
    {
      std::lock_guard inbox_lock(inbox->mutex);
      taken = std::move(inbox->pending);
      inbox->pending.reset();
      meta = inbox->meta;
    }
    if (taken) {
      applied = apply_inbox(host, *taken, meta, now);
      took_snapshot = true;
    }
  }
  const bool significant = drop_stale_entries(host, now) || applied.significant;

  // 2. Active while there is content and the hooks are in place.
  const bool content = has_content(host, now);
  bool hooks_now = false;
  bool active = false;
  if (content) {
    const auto attached = window.attach_hooks();
    hooks_now = attached == HooksAttached::now;
    active = attached != HooksAttached::failed;
    // No timer ran while the hooks were away.
    if (hooks_now && in_flight(host.phase)) host.creation_deadline = now + kCreationLimit;
    if (hooks_now && host.pending != PendingPush::none) host.push_deadline = now + kPushLimit;
  }
  if (active) {
    std::optional<Instant> due;
    if (in_flight(host.phase)) earliest(due, host.creation_deadline);
    if (host.pending != PendingPush::none) earliest(due, host.push_deadline);
    if (due && *due <= now) {
      lock.unlock();
      return close_overlay_window(app, generation);
    }
  }

  // 3. The window's own news.
  bool page_just_loaded = false;
  std::optional<GameIdentity> confirmed_visible;
  if (reason == WakeReason::page_loaded && wake.generation == host.generation && host.phase == WindowPhase::loading) {
    host.phase = WindowPhase::loaded;
    page_just_loaded = true;
  }
  if (reason == WakeReason::script_result && wake.generation == host.generation && wake.revision == host.revision &&
      host.pending != PendingPush::none) {
    const PendingPush taken = std::exchange(host.pending, PendingPush::none);
    if (wake.ready) {
      host.phase = WindowPhase::ready;
      if (taken == PendingPush::visible) confirmed_visible = host.pending_for;
    } else if (host.phase == WindowPhase::ready) {
      // The page lost its state.
      lock.unlock();
      if (!active) window.detach_hooks();
      return close_overlay_window(app, wake.generation);
    }
  }
  if (!active) return go_dormant(host, window, lock, now);

  // 4. The game went away: its window no longer belongs to its process.
  const bool timed = reason == WakeReason::poll_timer || reason == WakeReason::wake_timer;
  if ((reason == WakeReason::foreground_changed || hooks_now || timed) && host.current_game && live(host.phase)) {
    const auto front = window.foreground();
    const std::uint32_t pid =
        front && front->window == host.current_game->window ? front->pid : window.window_pid(host.current_game->window);
    if (pid != host.current_game->pid) {
      host.phase = WindowPhase::retired;
      host.pending = PendingPush::none;
      host.shown.reset();
      host.page_visible = false;
      lock.unlock();
      return destroy_overlay_window(app, window);
    }
  }

  // 5. Which process is in front, and is it a watched game.
  const auto front = window.foreground();
  bool is_game = false;
  std::optional<GameIdentity> candidate_identity;
  if (!front || front->pid == 0 || front->pid == static_cast<std::uint32_t>(::getpid())) {
    host.candidate.reset();
    host.candidate_window.reset();
  } else {
    const bool reuse = reason != WakeReason::foreground_changed && host.candidate_window == front->window &&
                       (!host.candidate || host.candidate->process.pid == front->pid);
    if (!reuse) {
      auto identity = window.inspect(front->pid, host.cache);
      if (identity && identity->exe == kApplicationFrameHost) identity.reset();
      host.candidate.reset();
      if (identity) host.candidate = Candidate{std::move(*identity), front->window};
      host.candidate_window = front->window;
    }
    if (host.candidate) {
      candidate_identity = GameIdentity{host.candidate->process.started, host.candidate->process.pid, front->window};
      is_game = !host.settings.watch.empty() && host.settings.watch.contains(host.candidate->process.exe);
    }
  }

  // 6. The target: the game window when it covers its monitor.
  if (!is_game) {
    host.target.reset();
  } else if (!(reason == WakeReason::new_snapshot && host.shown && host.shown->game == *candidate_identity)) {
    if (auto placement = window.game_placement(front->window)) {
      host.target = Placed{*candidate_identity, *placement};
      if (host.current_game != candidate_identity) {
        host.current_game = candidate_identity;
        host.attempts = 0;
      }
    } else {
      host.target.reset();
    }
  }
  const bool wanted = host.target && content;

  // 7. What the page is told and whether the window shows.
  std::optional<std::string> script;
  bool hide = false;
  bool move_hidden = false;
  bool show = false;
  if (applied.reset) {
    hide = true;
    host.shown.reset();
    host.change = false;
    if (host.page_visible) {
      push_invisible(host, now);
      script = build_state_script(host, host.revision, false);
    }
  } else if (host.phase == WindowPhase::loaded || host.phase == WindowPhase::ready) {
    const bool keep = host.shown && !significant && wanted && host.shown->game == host.target->game;
    const bool stopped = host.shown && !keep;
    if (stopped) {
      host.shown.reset();
      hide = true;
    }
    if (host.pending == PendingPush::visible && !(wanted && !significant && host.pending_for == host.target->game))
      host.pending = PendingPush::invisible;
    if (stopped || (took_snapshot && wanted)) host.change = true;
    if (wanted) {
      show = host.shown ? host.shown->placement != host.target->placement
                        : confirmed_visible == host.target->game && !significant;
    }
    if (host.pending == PendingPush::none) {
      const bool push = host.phase == WindowPhase::ready ? host.change || (wanted && !host.shown && !show)
                                                         : page_just_loaded || reason == WakeReason::poll_timer;
      if (push) {
        host.change = false;
        host.page_visible = wanted;
        ++host.revision;
        host.pending = wanted ? PendingPush::visible : PendingPush::invisible;
        host.pending_for.reset();
        if (host.target) host.pending_for = host.target->game;
        host.push_deadline = now + kPushLimit;
        script = build_state_script(host, host.revision, wanted);
        move_hidden = wanted && !host.shown && !show;
      }
    }
  }
  const bool create = wanted && host.phase == WindowPhase::none && host.attempts < kWindowBudget;

  // 8. Timers.
  bool poll = false;
  if (content) {
    const bool may_become =
        host.phase == WindowPhase::ready ||
        (host.phase != WindowPhase::retired &&
         (!host.current_game || host.current_game != candidate_identity || host.attempts < kWindowBudget));
    poll = (host.phase == WindowPhase::loaded || (is_game && may_become)) &&
           (wanted || host.phase == WindowPhase::loaded ||
            (front && window.is_eligible_foreground(front->window, front->pid)));
  }
  std::optional<Instant> wake_at;
  if (!poll && host.meta) earliest(wake_at, host.meta->received + kFreshFor);
  if (!poll && host.current_game && live(host.phase)) earliest(wake_at, now + kGameCheck);
  if (auto card = earliest_card_deadline(host)) earliest(wake_at, *card);
  if (host.pending != PendingPush::none) earliest(wake_at, host.push_deadline);
  if (in_flight(host.phase)) earliest(wake_at, host.creation_deadline);
  if (create) earliest(wake_at, now + kCreationLimit);
  const std::optional<Placed> target = host.target;
  const std::uint64_t revision = host.revision;
  lock.unlock();

  // Creation never runs inside the poll timer's message.
  if (reason == WakeReason::poll_timer && create) return overlay_host::wake(app, {WakeReason::re_evaluate});
  if (!window.arm_wake_timer(wake_at) || !window.set_poll_timer(poll)) return close_overlay_window(app, generation);

  // 9. Window work, with the host unlocked.
  if (create) {
    lock.lock();
    const bool allowed = check_window_budget(host, target->game, now);
    const std::uint64_t created = host.generation;
    lock.unlock();
    if (!allowed) return;
    if (auto made = window.create(created); !made) {
      logger()->warn("overlay window: {}", made.error());
      close_overlay_window(app, created);
    }
    return;
  }
  if (!window.exists()) return;
  if (hide) window.hide();
  if (move_hidden && !window.place(target->placement, false)) return close_overlay_window(app, generation);
  if (show) {
    switch (window.show_if_game_foreground(target->game.window, target->game.pid, target->placement)) {
      case ShowOutcome::hidden:
        lock.lock();
        host.shown.reset();
        if (script) host.pending = PendingPush::none;
        host.change = true;
        lock.unlock();
        return overlay_host::wake(app, {WakeReason::foreground_changed});
      case ShowOutcome::failed:
        return close_overlay_window(app, generation);
      case ShowOutcome::shown:
        lock.lock();
        host.shown = target;
        lock.unlock();
        break;
    }
  }
  if (script) window.run_script(*script, generation, revision);
}

void on_overlay_window_event(shell::App& app, const std::string&) {
  auto state = app.state().try_get<OverlayHost>();
  if (!state) return;
  {
    std::lock_guard lock(state->mutex);
    if (state->phase == WindowPhase::none) return;
    state->shown.reset();
    state->pending = PendingPush::none;
    state->phase = WindowPhase::none;
    state->revision = 0;
    state->change = false;
    state->page_visible = false;
  }
  wake(app, {WakeReason::re_evaluate});
}

void on_main_page_load(shell::App& app) {
  auto state = app.state().try_get<OverlayHost>();
  auto inbox = app.state().try_get<Inbox>();
  if (!state || !inbox) return;
  auto parts = app.state().try_get<HostParts>();
  const Instant now = parts && parts->clock ? parts->clock() : std::chrono::steady_clock::now();
  std::unique_lock lock(state->mutex);
  {
    std::lock_guard inbox_lock(inbox->mutex);
    if (inbox->closed) return;
    retire_current(*inbox);
    records::Push empty;
    empty.settings = empty_settings();
    (void)apply_inbox(*state, empty, std::nullopt, now);
  }
  if (parts && parts->window) return go_dormant(*state, *parts->window, lock, now);
}

void shutdown(shell::App& app) {
  if (auto inbox = app.state().try_get<Inbox>()) {
    std::lock_guard lock(inbox->mutex);
    inbox->pending.reset();
    inbox->retired.clear();
    inbox->meta.reset();
    inbox->closed = true;
  }
  auto found = host_of(app);
  if (!found) {
    // A shell without the window side still ends a window left standing.
    if (app.window_exists(kOverlayLabel)) (void)app.destroy_window(kOverlayLabel);
    return;
  }
  OverlayHost& host = *found->state;
  OverlayWindow& window = *found->parts->window;
  window.detach_hooks();
  bool destroy = false;
  {
    std::lock_guard lock(host.mutex);
    host.enabled = false;
    if (live(host.phase)) {
      host.phase = WindowPhase::retired;
      host.pending = PendingPush::none;
      host.shown.reset();
      host.page_visible = false;
      destroy = true;
    }
  }
  if (destroy) destroy_overlay_window(app, window);
}

}  // namespace quorin::overlay_host
