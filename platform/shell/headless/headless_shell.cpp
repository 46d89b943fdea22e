#include "platform/shell/headless/headless_shell.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/shell/own_origin.h"
#include "platform/shell/plugin_commands.h"
#include "platform/shell/route.h"

namespace quorin::shell::headless {

namespace {

std::string no_tray(std::string_view id) { return "tray " + std::string(id) + " not found"; }

}  // namespace

WindowRecord::WindowRecord(HeadlessShell& shell, const WindowOptions& opened)
    : HostWindow(opened.label),
      WindowState{opened.visible, opened.visible && opened.focus, false, false, false, opened.decorations},
      options(opened),
      title(opened.title),
      width(opened.width),
      height(opened.height),
      shell_(shell) {}

void WindowRecord::focus() {
  for (const auto& [other_label, window] : shell_.windows()) static_cast<WindowRecord&>(*window).focused = false;
  focused = true;
}

void WindowRecord::resize(double new_width, double new_height) {
  width = std::max(new_width, options.min_width.value_or(0));
  height = std::max(new_height, options.min_height.value_or(0));
  WindowEvent event{WindowEventKind::resized, label, static_cast<int>(width), static_cast<int>(height), false};
  shell_.fire_window_event(label, event);
}

Status WindowRecord::set_badge(const Bytes& image) {
  static const Bytes png{0x89, 'P', 'N', 'G'};
  static const Bytes ico{0, 0, 1, 0};
  auto starts = [&](const Bytes& head) {
    return image.size() > head.size() && std::equal(head.begin(), head.end(), image.begin());
  };
  if (!image.empty() && !starts(png) && !starts(ico)) {
    badge.clear();
    return std::unexpected("not an image");
  }
  badge = image;
  return {};
}

// The label and address are copied: the page-load handlers may end this window.
void WindowRecord::navigate(const std::string& address) {
  (void)shell_.request_navigation(std::string(label), address);
}

void WindowRecord::reload() { shell_.load_page(std::string(label), std::string(url)); }

void WindowRecord::run_script(const std::string& script, ScriptResult done) {
  scripts.push_back(script);
  std::optional<std::expected<std::string, std::string>> value = std::string("null");
  if (auto answer = shell_.script_answers.find(label); answer != shell_.script_answers.end() && answer->second)
    value = answer->second(script);
  if (!value) return;
  // The page's answer reaches the program later in the loop, never inside the call.
  shell_.post([life = life, done = std::move(done), value = std::move(*value)] {
    if (life->alive()) done(value);
  });
}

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
  PluginContext context{*this, events_, spec_, [this](const PageEvent& event) { deliver(event, std::nullopt); }};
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
  deliver(PageEvent{event, payload.dump(), label}, std::nullopt);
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
    if (!find(label)) return;
    page_load(PageLoadEvent{label, url, phase});
  }
}

void HeadlessShell::page_loaded(const std::string& label, const std::string& url) { load_page(label, url); }

void HeadlessShell::request_close(const std::string& label) { (void)close_window(label); }

void HeadlessShell::destroy(const std::string& label) { (void)destroy_window(label); }

bool HeadlessShell::request_new_window(const std::string& label, const std::string& url) {
  return request_new_window(label, NewWindowRequest{url, {}, {}, {}, {}, true});
}

bool HeadlessShell::request_new_window(const std::string& label, const NewWindowRequest& request) {
  const NewWindowAnswer answer = ask_new_window(label, request);
  if (answer.kind == NewWindowAnswer::Kind::pass) return false;
  if (answer.kind == NewWindowAnswer::Kind::create) {
    if (!add_window(answer.window)) return true;
    load_page(answer.window.label, request.url);
  }
  return true;
}

void HeadlessShell::change_title(const std::string& label, const std::string& title) { title_changed(label, title); }

void HeadlessShell::set_fullscreen(const std::string& label, bool fullscreen) {
  if (auto* record = find(label)) record->fullscreen = fullscreen;
}

bool HeadlessShell::request_navigation(const std::string& label, const std::string& url) {
  if (!find(label) || !navigation_allowed(label, url)) return false;
  load_page(label, url);
  return true;
}

void HeadlessShell::fail_process(const std::string& label) { process_failed(label); }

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
  for (const auto& [label, record] : windows()) labels.push_back(label);
  return labels;
}

const TrayRecord* HeadlessShell::tray(const std::string& id) const {
  auto found = trays_.find(id);
  return found == trays_.end() ? nullptr : &found->second;
}

void HeadlessShell::fire_run_event(RunEvent event) {
  if (on_run_event_) on_run_event_(*this, event);
}

Status HeadlessShell::add_window(const WindowOptions& options) {
  if (options.label.empty()) return std::unexpected("a window needs a label");
  if (find(options.label)) return std::unexpected("a window labelled " + options.label + " exists already");
  register_window(std::make_unique<WindowRecord>(*this, options));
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

Status HeadlessShell::destroy_window(std::string_view label) {
  if (!find(label)) return std::unexpected(no_window(label));
  std::string name(label);
  WindowEvent event{WindowEventKind::destroyed, name, 0, 0, false};
  fire_window_event(name, event);
  if (auto record = unregister_window(name)) record->life->end();
  events_.forget_page(name);
  fire_run_event(RunEvent{RunEventKind::window_destroyed, name, 0});
  return {};
}

std::string HeadlessShell::presented_url(const std::string& url) const { return own_address(url); }

PermissionState HeadlessShell::request_permission(const std::string& label, const PermissionRequest& request) {
  auto handler = permission_handler(label);
  return handler ? handler(request) : PermissionState::engine_default;
}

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

}  // namespace quorin::shell::headless
