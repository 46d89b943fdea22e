/*
 * Owns the windows by label and stands between the program's commands, the pages and each window's
 * handlers. Commands look a window up by its label and act on it, and an unknown label becomes an
 * error text in most of them. Events for pages are turned to text and posted, then delivered to
 * the windows that exist by that time. Calls coming up from a window go to handlers stored in its
 * hooks, each copied before it runs, because a handler may replace itself or remove the window.
 */
#include "platform/shell/window_registry.h"

#include <unistd.h>

#include "platform/shell/own_origin.h"

namespace quorin::shell {

// One wording shared by the lookups here, such as "window main not found".
std::string WindowRegistry::no_window(std::string_view label) { return "window " + std::string(label) + " not found"; }

// The pointer is borrowed: it holds until the window is unregistered, so look it up again after
// running a handler that could close the window. Null means an unknown label.
HostWindow* WindowRegistry::find_window(std::string_view label) const {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

// Takes ownership and needs a window that is not null. A label already in use gives false: the
// earlier window stays and the new one is destroyed.
bool WindowRegistry::register_window(std::unique_ptr<HostWindow> window) {
  // Copied, because the window keeps its own label while the map's key takes this one.
  std::string label = window->label;
  return windows_.emplace(std::move(label), std::move(window)).second;
}

// Gives ownership back to the caller, or null for an unknown label. The entry is gone before the
// window is destroyed, so lookups made during its destruction no longer find it.
std::unique_ptr<HostWindow> WindowRegistry::unregister_window(std::string_view label) {
  auto found = windows_.find(label);
  if (found == windows_.end()) return nullptr;
  // Has to precede the erase, which would otherwise destroy the window along with its entry.
  auto window = std::move(found->second);
  windows_.erase(found);
  return window;
}

// Success means only that the event was queued. The registry has to outlive the posted task, which
// captures this.
Status WindowRegistry::emit(const std::string& event, const Json& payload) {
  // The payload becomes compact text right away, so later changes to it do not reach the pages.
  // Invalid UTF-8 is replaced with U+FFFD, where the default handler would throw.
  post([this, page_event = PageEvent{event, payload.dump(-1, ' ', false, Json::error_handler_t::replace), {}}] {
    deliver(page_event, std::nullopt);
  });
  return {};
}

// Does not test the label: an unknown one still gives success, and the event then reaches no
// window.
Status WindowRegistry::emit_to(std::string_view label, const std::string& event, const Json& payload) {
  // The label is copied because the view's text may be gone by the time the task runs.
  post([this, target = std::string(label),
        page_event = PageEvent{event, payload.dump(-1, ' ', false, Json::error_handler_t::replace), {}}] {
    deliver(page_event, target);
  });
  return {};
}

// The event list chooses the receivers and calls back once for each; no target means that the
// event is not tied to a single label.
void WindowRegistry::deliver(const PageEvent& event, std::optional<std::string> target) {
  events_.dispatch(event, target, [this](const std::string& label, const PageEvent& page_event) {
    // The window is looked up at the moment of delivery, as it may have closed since the event was
    // queued; then the event is dropped for it.
    if (auto* window = find_window(label)) window->receive(page_event);
  });
}

ListenerId WindowRegistry::listen(const std::string& event, EventListener listener) {
  return events_.listen(event, std::move(listener));
}

void WindowRegistry::unlisten(ListenerId id) { events_.unlisten(id); }

// Without an asset source the answer is the same as for a path the source does not know, so
// callers cannot tell the two apart.
std::optional<Bytes> WindowRegistry::asset(const std::string& path) const {
  if (!spec_.assets) return std::nullopt;
  auto found = spec_.assets(path);
  if (!found) return std::nullopt;
  // Only the body is passed on; whatever else the source reports about the asset is left behind.
  return std::move(found->body);
}

// The pointer to member selects the flag, so the queries below share one lookup and one error.
// With &WindowState::visible, state().*field reads state().visible.
std::expected<bool, std::string> WindowRegistry::read_state(std::string_view label, bool WindowState::*field) const {
  const auto* window = find_window(label);
  if (!window) return std::unexpected(no_window(label));
  return window->state().*field;
}

std::expected<bool, std::string> WindowRegistry::window_visible(std::string_view label) const {
  return read_state(label, &WindowState::visible);
}

std::expected<bool, std::string> WindowRegistry::window_minimized(std::string_view label) const {
  return read_state(label, &WindowState::minimized);
}

std::expected<bool, std::string> WindowRegistry::window_focused(std::string_view label) const {
  return read_state(label, &WindowState::focused);
}

std::expected<bool, std::string> WindowRegistry::window_maximized(std::string_view label) const {
  return read_state(label, &WindowState::maximized);
}

std::expected<bool, std::string> WindowRegistry::window_fullscreen(std::string_view label) const {
  return read_state(label, &WindowState::fullscreen);
}

std::expected<bool, std::string> WindowRegistry::window_decorated(std::string_view label) const {
  return read_state(label, &WindowState::decorated);
}

Status WindowRegistry::show_window(std::string_view label) {
  return with_window(label, [](HostWindow& window) { window.show(); });
}

Status WindowRegistry::hide_window(std::string_view label) {
  return with_window(label, [](HostWindow& window) { window.hide(); });
}

Status WindowRegistry::focus_window(std::string_view label) {
  return with_window(label, [](HostWindow& window) { window.focus(); });
}

Status WindowRegistry::unminimize_window(std::string_view label) {
  return with_window(label, [](HostWindow& window) { window.set_minimized(false); });
}

Status WindowRegistry::minimize_window(std::string_view label) {
  return with_window(label, [](HostWindow& window) { window.set_minimized(true); });
}

// Flips what the window reports at the moment of the call: a maximized one gets
// set_maximized(false). Use set_window_maximized when the outcome must not depend on the present
// state.
Status WindowRegistry::toggle_maximize_window(std::string_view label) {
  return with_window(label, [](HostWindow& window) { window.set_maximized(!window.state().maximized); });
}

Status WindowRegistry::set_window_maximized(std::string_view label, bool maximized) {
  // The argument is captured by reference, here and in the similar actions below, so the action
  // has to run before this call returns.
  return with_window(label, [&](HostWindow& window) { window.set_maximized(maximized); });
}

Status WindowRegistry::leave_fullscreen(std::string_view label) {
  return with_window(label, [](HostWindow& window) { window.leave_fullscreen(); });
}

Status WindowRegistry::set_window_decorations(std::string_view label, bool decorated) {
  return with_window(label, [&](HostWindow& window) { window.set_decorated(decorated); });
}

Status WindowRegistry::set_window_size(std::string_view label, double width, double height) {
  return with_window(label, [&](HostWindow& window) { window.resize(width, height); });
}

Status WindowRegistry::request_attention(std::string_view label) {
  // Returns the window's own result instead of dropping it, unlike show or hide, so that a refusal
  // by the window is not lost here.
  return with_window(label, [](HostWindow& window) { return window.request_attention(); });
}

Status WindowRegistry::set_window_badge(std::string_view label, const Bytes& image) {
  return with_window(label, [&](HostWindow& window) { return window.set_badge(image); });
}

Status WindowRegistry::start_dragging(std::string_view label) {
  return with_window(label, [](HostWindow& window) { return window.start_dragging(); });
}

// Asks before destroying: the window's handlers see a close request first, and one of them may
// keep the window open. Call destroy_window directly when the closing must not be refused.
Status WindowRegistry::close_window(std::string_view label) {
  if (!find_window(label)) return std::unexpected(no_window(label));
  // An own copy, because a handler may remove the window and the label passed in may be a view of
  // text inside it.
  std::string name(label);
  WindowEvent event{WindowEventKind::close_requested, name, 0, 0, false};
  fire_window_event(name, event);
  // A refused close still counts as success, so the caller cannot conclude from the status that
  // the window is gone.
  if (event.prevent_close) return {};
  return destroy_window(name);
}

Status WindowRegistry::navigate(std::string_view label, const std::string& url) {
  return with_window(label, [&](HostWindow& window) { window.navigate(own_address(url)); });
}

Status WindowRegistry::reload(std::string_view label) {
  return with_window(label, [](HostWindow& window) { window.reload(); });
}

// Reads what the window itself reports, not the text last passed to navigate, which goes through
// own_address first.
std::expected<std::string, std::string> WindowRegistry::page_url(std::string_view label) const {
  const auto* window = find_window(label);
  if (!window) return std::unexpected(no_window(label));
  return window->address();
}

Status WindowRegistry::set_title(std::string_view label, const std::string& title) {
  return with_window(label, [&](HostWindow& window) { window.set_window_title(title); });
}

Status WindowRegistry::eval(std::string_view label, const std::string& script) {
  return with_window(label, [&](HostWindow& window) { window.eval(script); });
}

Status WindowRegistry::run_script(std::string_view label, const std::string& script, ScriptResult done) {
  // The callback is moved into the call, so this action can be run only once.
  return with_window(label, [&](HostWindow& window) { window.run_script(script, std::move(done)); });
}

Status WindowRegistry::place_window(std::string_view label, int x, int y, int width, int height, bool show) {
  return with_window(label, [&](HostWindow& window) { window.place(x, y, width, height, show); });
}

// Adds to a list, so several handlers can watch one window, and they run in the order they were
// added. With an unknown label the handler is dropped without a word, so register the window
// first.
void WindowRegistry::on_window_event(std::string_view label, WindowEventHandler handler) {
  if (auto* window = find_window(label)) window->hooks.events.push_back(std::move(handler));
}

// One slot per window: a later handler replaces the earlier one, and an empty one brings back the
// default answer. The setters below for title, page load, navigation and process failure work the
// same way, and they too ignore an unknown label.
void WindowRegistry::on_new_window(std::string_view label, NewWindowHandler handler) {
  if (auto* window = find_window(label)) window->hooks.new_window = std::move(handler);
}

void WindowRegistry::on_title_changed(std::string_view label, TitleHandler handler) {
  if (auto* window = find_window(label)) window->hooks.title_changed = std::move(handler);
}

void WindowRegistry::on_page_load(std::string_view label, PageLoadHandler handler) {
  if (auto* window = find_window(label)) window->hooks.page_load = std::move(handler);
}

void WindowRegistry::on_navigation(std::string_view label, NavigationHandler handler) {
  if (auto* window = find_window(label)) window->hooks.navigation = std::move(handler);
}

void WindowRegistry::on_process_failure(std::string_view label, ProcessFailureHandler handler) {
  if (auto* window = find_window(label)) window->hooks.process_failure = std::move(handler);
}

// Unlike the other setters, this one returns a status. The handler is not run by the registry;
// permission_handler hands it out instead.
Status WindowRegistry::on_permission_request(std::string_view label, PermissionHandler handler) {
  return with_window(label, [&](HostWindow& window) { window.hooks.permissions = std::move(handler); });
}

std::expected<std::vector<SavedPermission>, std::string> WindowRegistry::saved_permissions(
    std::string_view label) const {
  const auto* window = find_window(label);
  if (!window) return std::unexpected(no_window(label));
  return window->read_saved_permissions();
}

Status WindowRegistry::reset_saved_permission(std::string_view label, PermissionKind kind, const std::string& origin) {
  return with_window(label, [&](HostWindow& window) { return window.forget_saved_permission(kind, origin); });
}

Status WindowRegistry::apply_engine_settings(std::string_view label, const EngineSettings& settings) {
  return with_window(label, [&](HostWindow& window) { return window.apply_engine_settings(settings); });
}

std::expected<bool, std::string> WindowRegistry::page_muted(std::string_view label) const {
  const auto* window = find_window(label);
  if (!window) return std::unexpected(no_window(label));
  return window->audio_muted();
}

Status WindowRegistry::set_page_muted(std::string_view label, bool muted) {
  return with_window(label, [&](HostWindow& window) { return window.set_audio_muted(muted); });
}

// Answers with this process's own id for each known window, so the number does not tell windows
// apart. The label is still tested, to give the usual error for an unknown one.
std::expected<std::uint32_t, std::string> WindowRegistry::engine_process_id(std::string_view label) const {
  if (!find_window(label)) return std::unexpected(no_window(label));
  return static_cast<std::uint32_t>(::getpid());
}

// Handlers share one event object, so a prevent_close set by one is seen by those after it and by
// the caller. An unknown label leaves the event untouched.
void WindowRegistry::fire_window_event(const std::string& label, WindowEvent& event) {
  auto* window = find_window(label);
  if (!window) return;
  // The list is copied because a handler may add another or remove the window, either of which
  // would invalidate the loop. The window pointer is not used after this.
  auto handlers = window->hooks.events;
  for (auto& handler : handlers) handler(event);
}

// Without a window or a handler the answer is a default-made NewWindowAnswer.
NewWindowAnswer WindowRegistry::ask_new_window(const std::string& label, const NewWindowRequest& request) {
  auto* window = find_window(label);
  if (!window || !window->hooks.new_window) return {};
  // A copy, so the function being run survives even when it replaces this slot or the window goes
  // away.
  auto handler = window->hooks.new_window;
  return handler(request);
}

void WindowRegistry::title_changed(const std::string& label, const std::string& title) {
  auto* window = find_window(label);
  if (!window || !window->hooks.title_changed) return;
  auto handler = window->hooks.title_changed;
  handler(title);
}

void WindowRegistry::page_load(const PageLoadEvent& event) {
  // The registry-wide hook runs first, and the window is looked up only afterwards, because the
  // hook receives the registry and may close that very window.
  if (spec_.page_load) spec_.page_load(*this, event);
  auto* window = find_window(event.label);
  if (!window || !window->hooks.page_load) return;
  auto handler = window->hooks.page_load;
  handler(event);
}

// Both the registry-wide guard and the window's own handler have to agree. A refusal by the guard
// ends the matter without asking the window, and where neither is set the navigation goes ahead.
bool WindowRegistry::navigation_allowed(const std::string& label, const std::string& address) {
  if (spec_.navigation_guard && !spec_.navigation_guard(*this, label, address)) return false;
  auto* window = find_window(label);
  if (!window || !window->hooks.navigation) return true;
  // Copied before the call, since the handler may close the window that holds it.
  auto handler = window->hooks.navigation;
  return handler(address);
}

// Only passes the news on: the window is neither reloaded nor removed here, so any recovery is up
// to the handler.
void WindowRegistry::process_failed(const std::string& label) {
  auto* window = find_window(label);
  if (!window || !window->hooks.process_failure) return;
  auto handler = window->hooks.process_failure;
  handler();
}

// Returns a copy that stays usable after the window is gone. It is empty both for an unknown label
// and for a window without a handler, so test it before calling.
PermissionHandler WindowRegistry::permission_handler(const std::string& label) const {
  auto* window = find_window(label);
  return window ? window->hooks.permissions : PermissionHandler{};
}

}  // namespace quorin::shell
