/*
 * Drives the one overlay window and turns desktop changes, timers, page loads and script results
 * into wake-ups of the host. Handlers that may outlive the shell hold an AppLink and reach the app
 * through it, while the timer callbacks use this object directly. What a window reports carries
 * the generation given to create, so a late report can be told from one of a newer window.
 * attach_hooks has to succeed before a timer can be started.
 */
#include "src/overlay_host/shell_window.h"

#include <unistd.h>

#include <algorithm>

#include "src/overlay_host/host.h"
#include "src/overlay_host/scheme.h"

namespace quorin::overlay_host {

namespace {

const std::string kLabel(kOverlayLabel);

// Wakes the host from a thread or a handler that may outlive the shell.
void wake_through(const std::shared_ptr<shell::AppLink>& link, Wake wake_up) {
  link->reach([&](shell::App& app) { wake(app, wake_up); });
}

// Equal edges count and the client may stick out. On a 1920 by 1080 monitor, a client area that
// ends at 1040 fails on the bottom edge.
bool covers(const desktop::Rect& client, const desktop::Rect& monitor) {
  return client.left <= monitor.left && client.top <= monitor.top && client.right >= monitor.right &&
         client.bottom >= monitor.bottom;
}

}  // namespace

bool guard_overlay_navigation(WindowFlags& flags, const std::string& url, const std::string& page,
                              const std::function<void()>& failed) {
  std::unique_lock lock(flags.mutex);
  if (flags.navigated || url != page) {
    // Unlocked first, so that the callback and the wake-up it causes never run under the flags'
    // mutex.
    lock.unlock();
    failed();
    return false;
  }
  // The right page arriving before set-up is refused but not reported as a failure; it is
  // remembered, and create navigates again once the handlers are in place.
  if (!flags.set_up) {
    flags.early_navigation = true;
    return false;
  }
  // From here on even a reload of the same page is refused and reported.
  flags.navigated = true;
  return true;
}

ShellOverlayWindow::ShellOverlayWindow(shell::App& app, std::shared_ptr<desktop::GameDesktop> desktop, Clock clock)
    : app_(app), desktop_(std::move(desktop)), clock_(std::move(clock)) {}

HooksAttached ShellOverlayWindow::attach_hooks() {
  if (hooked_) return HooksAttached::already;
  // hooked_ stays false here, so a later call can try again once the main window exists.
  if (!app_.window_exists("main")) return HooksAttached::failed;
  desktop_->watch([link = app_.link()](desktop::DesktopChange change) {
    wake_through(link, {change == desktop::DesktopChange::foreground ? WakeReason::foreground_changed
                                                                     : WakeReason::re_evaluate});
  });
  hooked_ = true;
  return HooksAttached::now;
}

// Undoes attach_hooks and stops both timers, whose callbacks hold this object and so must not fire
// after it is gone. Without hooks it does nothing, so it can be called twice.
void ShellOverlayWindow::detach_hooks() {
  if (!hooked_) return;
  desktop_->watch({});
  if (wake_timer_) (void)app_.kill_timer(*wake_timer_);
  if (poll_timer_) (void)app_.kill_timer(*poll_timer_);
  wake_timer_.reset();
  armed_.reset();
  poll_timer_.reset();
  hooked_ = false;
}

// Tells whether the timer now matches the request. Without hooks no timer runs, so only a request
// for none succeeds.
bool ShellOverlayWindow::arm_wake_timer(std::optional<Instant> deadline) {
  if (!hooked_) return !deadline;
  // The same deadline keeps the running timer instead of restarting it.
  if (deadline && deadline == armed_) return true;
  if (wake_timer_) (void)app_.kill_timer(*wake_timer_);
  wake_timer_.reset();
  armed_.reset();
  if (!deadline) return true;
  // A fraction of a millisecond counts as a whole one.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::max(*deadline - clock_(), Instant::duration{}));
  // A deadline already past still waits 1 ms, and one 60 s away fires after 25 s, before it is
  // due; the host then has to arm it again.
  const auto delay = std::clamp(left, std::chrono::milliseconds(1), kLongestWait);
  auto started = app_.start_timer(delay, false, [this] {
    // Cleared before the wake-up, so that the tick can arm the same deadline again; a stale armed_
    // would make that call return early with no timer running.
    wake_timer_.reset();
    armed_.reset();
    wake(app_, {WakeReason::wake_timer});
  });
  if (!started) return false;
  wake_timer_ = *started;
  // Holds the deadline as asked for, not the clamped time, since the next call compares against
  // it.
  armed_ = deadline;
  return true;
}

bool ShellOverlayWindow::set_poll_timer(bool on) {
  if (!hooked_) return !on;
  if (on == poll_timer_.has_value()) return true;
  if (!on) {
    (void)app_.kill_timer(*poll_timer_);
    poll_timer_.reset();
    return true;
  }
  // The poll's tick runs inside the timer's turn of the loop.
  auto started = app_.start_timer(kPollPeriod, true, [this] { tick(app_, {WakeReason::poll_timer}); });
  if (!started) return false;
  poll_timer_ = *started;
  return true;
}

std::optional<desktop::Foreground> ShellOverlayWindow::foreground() { return desktop_->foreground(); }

std::uint32_t ShellOverlayWindow::window_pid(std::int64_t window) { return desktop_->window_pid(window); }

std::optional<games::ProcessIdentity> ShellOverlayWindow::inspect(std::uint32_t pid, games::ProcessCache& cache) {
  return games::inspect_process(*desktop_, pid, cache);
}

// Gives a placement only when client area, monitor and a non-zero dpi are all known, the client
// covers the whole monitor and no exclusive fullscreen is reported.
std::optional<Placement> ShellOverlayWindow::game_placement(std::int64_t window) {
  const auto client = desktop_->client_area(window);
  const auto monitor = desktop_->monitor_of(window);
  const auto dpi = desktop_->dpi_of(window);
  if (!client || !monitor || !dpi || *dpi == 0 || !covers(*client, monitor->area)) return std::nullopt;
  const auto& area = monitor->area;
  // covers compares edges only and would accept an empty monitor rectangle, so the size is checked
  // on its own.
  if (area.right - area.left <= 0 || area.bottom - area.top <= 0) return std::nullopt;
  if (desktop_->exclusive_fullscreen()) return std::nullopt;
  return Placement{client->left, client->top, client->right,          client->bottom,         monitor->handle,
                   area.left,    area.top,    area.right - area.left, area.bottom - area.top, *dpi};
}

bool ShellOverlayWindow::is_eligible_foreground(std::int64_t window, std::uint32_t pid) {
  if (pid == 0 || pid == static_cast<std::uint32_t>(::getpid()) || window == 0) return false;
  const std::uint32_t shell = desktop_->shell_pid();
  // A shell pid of 0 rules out no window.
  return shell == 0 || pid != shell;
}

// The window starts hidden and without focus; handlers are attached next, and only then does the
// guard let the page through. An error after create_window leaves the window existing, and destroy
// is what removes it.
shell::Status ShellOverlayWindow::create(std::uint64_t generation) {
  // Fresh flags for each window give it its own single navigation; the handlers share ownership,
  // because they live on after this call returns.
  auto flags = std::make_shared<WindowFlags>();
  shell::WindowOptions options;
  options.label = kLabel;
  options.url = std::string(kOverlaySchemeUrl);
  options.title = std::string(kOverlayTitle);
  options.overlay = true;
  options.visible = false;
  options.focus = false;
  options.decorations = false;
  options.transparent = true;
  options.always_on_top = true;
  options.skip_taskbar = true;
  options.drag_drop = false;
  if (!app_.create_window(options)) return std::unexpected("create-window");

  // The handlers compare addresses with this presented form, while navigate is given the scheme's
  // own address.
  const std::string page = app_.presented_url(std::string(kOverlaySchemeUrl));
  auto link = app_.link();
  auto failed = [link, generation] { wake_through(link, {WakeReason::window_failed, generation}); };
  app_.on_navigation(kLabel, [flags, page, failed](const std::string& url) {
    return guard_overlay_navigation(*flags, url, page, failed);
  });
  app_.on_page_load(kLabel, [flags, page, link, generation](const shell::PageLoadEvent& event) {
    if (event.phase != shell::PageLoadPhase::finished || event.url != page) return;
    {
      std::lock_guard lock(flags->mutex);
      // A finished load counts only after the guard has let the navigation through.
      if (!flags->navigated) return;
    }
    wake_through(link, {WakeReason::page_loaded, generation});
  });
  app_.on_new_window(kLabel, [](const shell::NewWindowRequest&) {
    return shell::NewWindowAnswer{shell::NewWindowAnswer::Kind::deny, {}};
  });
  app_.on_process_failure(kLabel, failed);
  if (!app_.on_permission_request(kLabel, [](const shell::PermissionRequest&) { return shell::PermissionState::deny; }))
    return std::unexpected("webview-permissions");
  bool early = false;
  {
    // Setting one flag and reading the other under one lock leaves no gap: a navigation before
    // this point is repeated below, and a later one passes the guard.
    std::lock_guard lock(flags->mutex);
    flags->set_up = true;
    early = flags->early_navigation;
  }
  // Runs after the lock is released, because the guard takes the same mutex when it is asked about
  // this navigation.
  if (early && !app_.navigate(kLabel, std::string(kOverlaySchemeUrl))) return std::unexpected("navigation");
  return {};
}

bool ShellOverlayWindow::exists() { return app_.window_exists(kLabel); }

void ShellOverlayWindow::hide() { (void)app_.hide_window(kLabel); }

shell::Status ShellOverlayWindow::place(const Placement& placement, bool show) {
  // The overlay covers the game's whole monitor, not only its client area.
  return app_.place_window(kLabel, placement.monitor_left, placement.monitor_top, placement.monitor_width,
                           placement.monitor_height, show);
}

ShowOutcome ShellOverlayWindow::show_if_game_foreground(std::int64_t game_window, std::uint32_t game_pid,
                                                        const Placement& placement) {
  auto in_front = [&] {
    const auto front = desktop_->foreground();
    return front && front->window == game_window && front->pid == game_pid;
  };
  // The foreground is checked before and again after showing, since the player can switch windows
  // in between; if the second check fails, the overlay is hidden again.
  if (in_front()) {
    if (!place(placement, true)) return ShowOutcome::failed;
    if (in_front()) return ShowOutcome::shown;
  }
  hide();
  return ShowOutcome::hidden;
}

void ShellOverlayWindow::run_script(const std::string& script, std::uint64_t generation, std::uint64_t revision) {
  auto link = app_.link();
  auto ran =
      app_.run_script(kLabel, script, [link, generation, revision](std::expected<std::string, std::string> value) {
        // Only the exact texts "true" and "false" are the page's answer, passed on with the
        // revision it belongs to. An error or any other value counts as a failure of the window.
        if (value && (*value == "true" || *value == "false")) {
          wake_through(link, {WakeReason::script_result, generation, *value == "true", revision});
        } else {
          wake_through(link, {WakeReason::window_failed, generation});
        }
      });
  // A script that could not be started is reported in the same way, so the host does not wait for
  // an answer.
  if (!ran) wake_through(link, {WakeReason::window_failed, generation});
}

shell::Status ShellOverlayWindow::destroy() { return app_.destroy_window(kLabel); }

}  // namespace quorin::overlay_host
