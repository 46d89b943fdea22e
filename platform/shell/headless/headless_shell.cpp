#include "platform/shell/headless/headless_shell.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/shell/own_origin.h"
#include "platform/shell/plugin_commands.h"
#include "platform/shell/route.h"

namespace quorin::shell::headless {

namespace {

std::string no_window(std::string_view label) { return "window " + std::string(label) + " not found"; }
std::string no_tray(std::string_view id) { return "tray " + std::string(id) + " not found"; }

}  // namespace

HeadlessShell::HeadlessShell(ShellSpec spec) : spec_(std::move(spec)) {}

Status HeadlessShell::start(RunEventHook on_run_event) {
  if (started_) return std::unexpected("the shell was started already");
  started_ = true;
  on_run_event_ = std::move(on_run_event);
  for (const auto& manage : spec_.managed) manage(state_);
  if (spec_.setup) {
    if (auto set_up = spec_.setup(*this); !set_up) return std::unexpected(set_up.error());
  }
  fire_run_event(RunEvent{RunEventKind::ready, {}, 0});
  return {};
}

int HeadlessShell::run(RunEventHook on_run_event) {
  if (auto started = start(std::move(on_run_event)); !started) {
    std::fprintf(stderr, "the shell did not start: %s\n", started.error().c_str());
    return 1;
  }
  while (!exited_) {
    std::function<void()> task;
    {
      std::unique_lock lock(queue_mutex_);
      queue_signal_.wait(lock, [&] { return !queue_.empty(); });
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
  return exit_code_;
}

std::size_t HeadlessShell::run_pending() {
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(queue_mutex_);
      if (queue_.empty()) return ran;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
    ++ran;
  }
}

void HeadlessShell::post(std::function<void()> task) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(task));
  }
  queue_signal_.notify_one();
}

std::future<Reply> HeadlessShell::invoke(const std::string& label, const std::string& page_url,
                                         const std::string& command, Body body,
                                         std::map<std::string, std::string> headers) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto future = promise->get_future();
  Responder responder([promise](Reply reply) { promise->set_value(std::move(reply)); });
  if (!find(label)) {
    responder.reject(no_window(label));
    return future;
  }
  Invocation invocation{command,
                        std::move(body),
                        std::move(headers),
                        label,
                        label,
                        page_url,
                        is_own_origin(page_url),
                        {},
                        std::move(responder),
                        this,
                        channel_road(label, *find(label))};
  PluginContext context{*this, events_, spec_, [this](const PageEvent& event) {
                          events_.dispatch(event, std::nullopt, [this](const std::string& to, const PageEvent& e) {
                            if (auto* record = find(to)) record->received.push_back(e);
                          });
                        }};
  route_invocation(spec_, invocation, [&](Invocation& call) { return serve_plugin_command(context, call); });
  return future;
}

ChannelRoad HeadlessShell::channel_road(const std::string& label, const WindowRecord& window) {
  return [this, anchor = std::weak_ptr<int>(anchor_), label, life = window.life, refused = window.refused_pushes](
             std::uint32_t id, std::optional<ChannelMessage> message) -> RoadAnswer {
    if (!life->alive() || anchor.expired()) return false;
    if (message) {
      for (int left = refused->load(); left > 0;) {
        if (refused->compare_exchange_weak(left, left - 1)) return RoadAnswer::refused(std::string(kChannelFull));
      }
    }
    post([this, label, life, delivery = ChannelDelivery{id, std::move(message)}]() mutable {
      auto* record = find(label);
      if (record && life->alive()) record->channel_messages.push_back(std::move(delivery));
    });
    return true;
  };
}

void HeadlessShell::emit_from_page(const std::string& label, const std::string& event, const Json& payload) {
  events_.dispatch(PageEvent{event, payload.dump(), label}, std::nullopt,
                   [this](const std::string& to, const PageEvent& e) {
                     if (auto* record = find(to)) record->received.push_back(e);
                   });
}

void HeadlessShell::listen_in_page(const std::string& label, const std::string& event) {
  events_.page_listen(label, event, 0);
}

void HeadlessShell::load_page(const std::string& label, const std::string& url) {
  auto* record = find(label);
  if (!record) return;
  events_.forget_page(label);
  record->life->end();
  record->life = std::make_shared<PageLife>();
  record->url = url;
  for (auto phase : {PageLoadPhase::started, PageLoadPhase::finished}) {
    const PageLoadEvent event{label, url, phase};
    if (spec_.page_load && find(label)) spec_.page_load(*this, event);
    if (auto* window = find(label); window && window->page_load) {
      auto handler = window->page_load;
      handler(event);
    }
  }
}

void HeadlessShell::page_loaded(const std::string& label, const std::string& url) { load_page(label, url); }

void HeadlessShell::request_close(const std::string& label) { (void)close_window(label); }

void HeadlessShell::destroy(const std::string& label) { (void)destroy_window(label); }

bool HeadlessShell::request_new_window(const std::string& label, const std::string& url) {
  return request_new_window(label, NewWindowRequest{url, {}, {}, {}, {}, true});
}

bool HeadlessShell::request_new_window(const std::string& label, const NewWindowRequest& request) {
  auto* record = find(label);
  if (!record || !record->new_window) return false;
  auto handler = record->new_window;
  const NewWindowAnswer answer = handler(request);
  if (answer.kind == NewWindowAnswer::Kind::pass) return false;
  if (answer.kind == NewWindowAnswer::Kind::create) {
    if (!add_window(answer.window)) return true;
    load_page(answer.window.label, request.url);
  }
  return true;
}

void HeadlessShell::change_title(const std::string& label, const std::string& title) {
  auto* record = find(label);
  if (!record || !record->title_changed) return;
  auto handler = record->title_changed;
  handler(title);
}

void HeadlessShell::set_fullscreen(const std::string& label, bool fullscreen) {
  if (auto* record = find(label)) record->fullscreen = fullscreen;
}

bool HeadlessShell::request_navigation(const std::string& label, const std::string& url) {
  if (!find(label)) return false;
  if (spec_.navigation_guard && !spec_.navigation_guard(*this, label, url)) return false;
  if (auto* record = find(label); record->navigation) {
    auto handler = record->navigation;
    if (!handler(url)) return false;
  }
  load_page(label, url);
  return true;
}

void HeadlessShell::fail_process(const std::string& label) {
  auto* record = find(label);
  if (!record || !record->process_failure) return;
  auto handler = record->process_failure;
  handler();
}

void HeadlessShell::advance(std::chrono::milliseconds by) {
  const auto until = timer_now_ + by;
  while (true) {
    auto next = std::ranges::min_element(timers_, {}, [](const auto& entry) { return entry.second.due; });
    if (next == timers_.end() || next->second.due > until) break;
    timer_now_ = std::max(timer_now_, next->second.due);
    auto callback = next->second.callback;
    if (next->second.repeating) {
      next->second.due += next->second.period;
    } else {
      timers_.erase(next);
    }
    callback();
  }
  timer_now_ = until;
}

std::expected<TimerId, std::string> HeadlessShell::start_timer(std::chrono::milliseconds delay, bool repeating,
                                                               std::function<void()> callback) {
  if (repeating && delay.count() <= 0) return std::unexpected("a repeating timer needs a period");
  const TimerId id = next_timer_++;
  timers_.emplace(id, Timer{timer_now_ + delay, delay, repeating, std::move(callback)});
  return id;
}

bool HeadlessShell::kill_timer(TimerId id) { return timers_.erase(id) > 0; }

void HeadlessShell::tray_event(const TrayEvent& event) {
  auto found = trays_.find(event.tray_id);
  if (found == trays_.end() || !found->second.handler) return;
  auto handler = found->second.handler;
  handler(event);
}

void HeadlessShell::second_start(SecondStart start) {
  if (spec_.second_start) spec_.second_start(*this, start);
}

const WindowRecord* HeadlessShell::window(const std::string& label) const { return find(label); }

std::vector<std::string> HeadlessShell::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& [label, record] : windows_) labels.push_back(label);
  return labels;
}

const TrayRecord* HeadlessShell::tray(const std::string& id) const {
  auto found = trays_.find(id);
  return found == trays_.end() ? nullptr : &found->second;
}

WindowRecord* HeadlessShell::find(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : &found->second;
}

const WindowRecord* HeadlessShell::find(std::string_view label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : &found->second;
}

void HeadlessShell::fire_window_event(const std::string& label, WindowEvent& event) {
  auto* record = find(label);
  if (!record) return;
  auto handlers = record->handlers;  // a handler may add handlers or destroy the window
  for (auto& handler : handlers) handler(event);
}

void HeadlessShell::fire_run_event(RunEvent event) {
  if (on_run_event_) on_run_event_(*this, event);
}

Status HeadlessShell::add_window(const WindowOptions& options) {
  if (options.label.empty()) return std::unexpected("a window needs a label");
  if (find(options.label)) return std::unexpected("a window labelled " + options.label + " exists already");
  WindowRecord record;
  record.options = options;
  record.title = options.title;
  record.visible = options.visible;
  record.focused = options.visible && options.focus;
  record.decorated = options.decorations;
  record.width = options.width;
  record.height = options.height;
  windows_.emplace(options.label, std::move(record));
  return {};
}

Status HeadlessShell::create_window(const WindowOptions& options) {
  if (auto added = add_window(options); !added) return added;
  // An overlay window's first page is asked for later in the loop, as an engine does, so that
  // its creator's handlers are in place.
  if (options.overlay) {
    post([this, label = options.label, url = own_address(options.url)] { (void)request_navigation(label, url); });
    return {};
  }
  load_page(options.label, own_address(options.url));
  return {};
}

bool HeadlessShell::window_exists(std::string_view label) const { return find(label) != nullptr; }

std::expected<bool, std::string> HeadlessShell::window_visible(std::string_view label) const {
  const auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  return record->visible;
}

Status HeadlessShell::show_window(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->visible = true;
  return {};
}

Status HeadlessShell::hide_window(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->visible = false;
  record->focused = false;
  return {};
}

Status HeadlessShell::focus_window(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  for (auto& [other, window] : windows_) window.focused = false;
  record->focused = true;
  return {};
}

Status HeadlessShell::unminimize_window(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->minimized = false;
  return {};
}

Status HeadlessShell::minimize_window(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->minimized = true;
  record->focused = false;
  return {};
}

std::expected<bool, std::string> HeadlessShell::window_minimized(std::string_view label) const {
  const auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  return record->minimized;
}

std::expected<bool, std::string> HeadlessShell::window_focused(std::string_view label) const {
  const auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  return record->focused;
}

Status HeadlessShell::toggle_maximize_window(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->maximized = !record->maximized;
  return {};
}

std::expected<bool, std::string> HeadlessShell::window_maximized(std::string_view label) const {
  const auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  return record->maximized;
}

Status HeadlessShell::set_window_maximized(std::string_view label, bool maximized) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->maximized = maximized;
  return {};
}

std::expected<bool, std::string> HeadlessShell::window_fullscreen(std::string_view label) const {
  const auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  return record->fullscreen;
}

Status HeadlessShell::leave_fullscreen(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->fullscreen = false;
  return {};
}

std::expected<bool, std::string> HeadlessShell::window_decorated(std::string_view label) const {
  const auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  return record->decorated;
}

Status HeadlessShell::set_window_decorations(std::string_view label, bool decorated) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->decorated = decorated;
  return {};
}

// As a window manager would, the new size is told to the window's handlers.
Status HeadlessShell::set_window_size(std::string_view label, double width, double height) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->width = std::max(width, record->options.min_width.value_or(0));
  record->height = std::max(height, record->options.min_height.value_or(0));
  WindowEvent event{WindowEventKind::resized, std::string(label), static_cast<int>(record->width),
                    static_cast<int>(record->height), false};
  fire_window_event(std::string(label), event);
  return {};
}

// The simulated image reader knows PNG and ICO by their first bytes.
Status HeadlessShell::set_window_badge(std::string_view label, const Bytes& image) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  static const Bytes png{0x89, 'P', 'N', 'G'};
  static const Bytes ico{0, 0, 1, 0};
  auto starts = [&](const Bytes& head) {
    return image.size() > head.size() && std::equal(head.begin(), head.end(), image.begin());
  };
  if (!image.empty() && !starts(png) && !starts(ico)) {
    record->badge.clear();
    return std::unexpected("not an image");
  }
  record->badge = image;
  return {};
}

Status HeadlessShell::request_attention(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  ++record->attention_requests;
  return {};
}

Status HeadlessShell::start_dragging(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  ++record->drags;
  return {};
}

Status HeadlessShell::close_window(std::string_view label) {
  if (!find(label)) return std::unexpected(no_window(label));
  std::string name(label);
  WindowEvent event{WindowEventKind::close_requested, name, 0, 0, false};
  fire_window_event(name, event);
  if (event.prevent_close) return {};
  return destroy_window(name);
}

Status HeadlessShell::destroy_window(std::string_view label) {
  if (!find(label)) return std::unexpected(no_window(label));
  std::string name(label);
  WindowEvent event{WindowEventKind::destroyed, name, 0, 0, false};
  fire_window_event(name, event);
  if (auto* record = find(name)) record->life->end();
  windows_.erase(name);
  events_.forget_page(name);
  fire_run_event(RunEvent{RunEventKind::window_destroyed, name, 0});
  return {};
}

Status HeadlessShell::navigate(std::string_view label, const std::string& url) {
  if (!find(label)) return std::unexpected(no_window(label));
  request_navigation(std::string(label), own_address(url));
  return {};
}

Status HeadlessShell::reload(std::string_view label) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  load_page(std::string(label), record->url);
  return {};
}

std::expected<std::string, std::string> HeadlessShell::page_url(std::string_view label) const {
  const auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  return record->url;
}

Status HeadlessShell::set_title(std::string_view label, const std::string& title) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->title = title;
  return {};
}

Status HeadlessShell::eval(std::string_view label, const std::string& script) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->scripts.push_back(script);
  return {};
}

void HeadlessShell::on_window_event(std::string_view label, WindowEventHandler handler) {
  if (auto* record = find(label)) record->handlers.push_back(std::move(handler));
}

void HeadlessShell::on_new_window(std::string_view label, NewWindowHandler handler) {
  if (auto* record = find(label)) record->new_window = std::move(handler);
}

void HeadlessShell::on_title_changed(std::string_view label, TitleHandler handler) {
  if (auto* record = find(label)) record->title_changed = std::move(handler);
}

void HeadlessShell::on_page_load(std::string_view label, PageLoadHandler handler) {
  if (auto* record = find(label)) record->page_load = std::move(handler);
}

void HeadlessShell::on_navigation(std::string_view label, NavigationHandler handler) {
  if (auto* record = find(label)) record->navigation = std::move(handler);
}

void HeadlessShell::on_process_failure(std::string_view label, ProcessFailureHandler handler) {
  if (auto* record = find(label)) record->process_failure = std::move(handler);
}

Status HeadlessShell::run_script(std::string_view label, const std::string& script, ScriptResult done) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->scripts.push_back(script);
  std::optional<std::expected<std::string, std::string>> value = std::string("null");
  if (auto answer = script_answers.find(label); answer != script_answers.end() && answer->second)
    value = answer->second(script);
  if (!value) return {};
  // The page's answer reaches the program later in the loop, never inside the call.
  post([life = record->life, done = std::move(done), value = std::move(*value)] {
    if (life->alive()) done(value);
  });
  return {};
}

Status HeadlessShell::place_window(std::string_view label, int x, int y, int width, int height, bool show) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->x = x;
  record->y = y;
  record->width = width;
  record->height = height;
  record->on_top = true;
  if (show) record->visible = true;
  return {};
}

std::string HeadlessShell::presented_url(const std::string& url) const { return own_address(url); }

PermissionState HeadlessShell::request_permission(const std::string& label, const PermissionRequest& request) {
  auto* record = find(label);
  if (!record || !record->permissions) return PermissionState::engine_default;
  auto handler = record->permissions;
  return handler(request);
}

Status HeadlessShell::on_permission_request(std::string_view label, PermissionHandler handler) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->permissions = std::move(handler);
  return {};
}

std::expected<std::vector<SavedPermission>, std::string> HeadlessShell::saved_permissions(
    std::string_view label) const {
  const auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  return record->saved_permissions;
}

Status HeadlessShell::reset_saved_permission(std::string_view label, PermissionKind kind, const std::string& origin) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  for (auto& saved : record->saved_permissions) {
    if (saved.kind == kind && saved.origin == origin) saved.state = PermissionState::engine_default;
  }
  std::erase_if(record->saved_permissions,
                [](const SavedPermission& saved) { return saved.state == PermissionState::engine_default; });
  return {};
}

Status HeadlessShell::apply_engine_settings(std::string_view label, const EngineSettings& settings) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  record->engine_settings = settings;
  return {};
}

std::expected<bool, std::string> HeadlessShell::page_muted(std::string_view label) const {
  const auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  if (record->mute_fails) return std::unexpected("the engine does not answer");
  return record->muted;
}

// Like Qt's engine, the simulated one is the program's own process.
std::expected<std::uint32_t, std::string> HeadlessShell::engine_process_id(std::string_view label) const {
  if (!find(label)) return std::unexpected(no_window(label));
  return static_cast<std::uint32_t>(::getpid());
}

Status HeadlessShell::clear_site_cookies(const std::string& origin) {
  cleared_cookie_origins.push_back(origin);
  return {};
}

Status HeadlessShell::set_page_muted(std::string_view label, bool muted) {
  auto* record = find(label);
  if (!record) return std::unexpected(no_window(label));
  if (record->mute_fails) return std::unexpected("the engine does not answer");
  record->muted = muted;
  return {};
}

Status HeadlessShell::emit(const std::string& event, const Json& payload) {
  post([this, page_event = PageEvent{event, payload.dump(), {}}] {
    events_.dispatch(page_event, std::nullopt, [this](const std::string& to, const PageEvent& e) {
      if (auto* record = find(to)) record->received.push_back(e);
    });
  });
  return {};
}

Status HeadlessShell::emit_to(std::string_view label, const std::string& event, const Json& payload) {
  post([this, target = std::string(label), page_event = PageEvent{event, payload.dump(), {}}] {
    events_.dispatch(page_event, target, [this](const std::string& to, const PageEvent& e) {
      if (auto* record = find(to)) record->received.push_back(e);
    });
  });
  return {};
}

ListenerId HeadlessShell::listen(const std::string& event, EventListener listener) {
  return events_.listen(event, std::move(listener));
}

void HeadlessShell::unlisten(ListenerId id) { events_.unlisten(id); }

void HeadlessShell::exit(int code) {
  post([this, code] { finish_exit(code); });
}

void HeadlessShell::finish_exit(int code) {
  if (exited_) return;
  fire_run_event(RunEvent{RunEventKind::exit_requested, {}, code});
  fire_run_event(RunEvent{RunEventKind::exit, {}, code});
  exit_code_ = code;
  exited_ = true;
}

void HeadlessShell::restart() { ++restarts_; }

Status HeadlessShell::create_tray(const TrayOptions& options, TrayHandler handler) {
  if (options.id.empty()) return std::unexpected("a tray icon needs an id");
  if (trays_.contains(options.id)) return std::unexpected("a tray icon " + options.id + " exists already");
  trays_.emplace(options.id, TrayRecord{options, std::move(handler)});
  return {};
}

Status HeadlessShell::set_tray_menu(std::string_view id, const std::vector<TrayItem>& items) {
  auto found = trays_.find(id);
  if (found == trays_.end()) return std::unexpected(no_tray(id));
  found->second.options.menu = items;
  return {};
}

Status HeadlessShell::set_tray_tooltip(std::string_view id, const std::string& tooltip) {
  auto found = trays_.find(id);
  if (found == trays_.end()) return std::unexpected(no_tray(id));
  found->second.options.tooltip = tooltip;
  return {};
}

Status HeadlessShell::set_tray_icon(std::string_view id, const Bytes& png) {
  auto found = trays_.find(id);
  if (found == trays_.end()) return std::unexpected(no_tray(id));
  found->second.options.icon_png = png;
  return {};
}

Status HeadlessShell::open_external(const std::string& url) {
  opened_.push_back(url);
  return {};
}

Status HeadlessShell::show_notification(const Notification& notification) {
  if (!notification_service) return std::unexpected("notifications unavailable");
  notifications_.push_back(notification);
  return {};
}

Status HeadlessShell::remove_notifications(const std::vector<std::int64_t>& ids) {
  std::erase_if(notifications_, [&](const Notification& shown) {
    for (auto id : ids) {
      if (shown.id == id) return true;
    }
    return false;
  });
  return {};
}

std::optional<Bytes> HeadlessShell::asset(const std::string& path) const {
  if (!spec_.assets) return std::nullopt;
  auto found = spec_.assets(path);
  if (!found) return std::nullopt;
  return std::move(found->body);
}

}  // namespace quorin::shell::headless
