#pragma once
// What both hosts share behind App: the windows by label with the program's handlers on them, the
// events, the managed state and the assets. The faces' calls find their window here and hand it
// the work; a host adds only what touches its own world.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/shell/app.h"
#include "platform/shell/event_hub.h"
#include "platform/shell/host_window.h"
#include "platform/shell/spec.h"

namespace quorin::shell {

using WindowMap = std::map<std::string, std::unique_ptr<HostWindow>, std::less<>>;

// What the registry keeps, held by its host as a member: the program's handlers, listeners and
// managed state go while the host still answers the calls they make as they go.
struct RegistryRecord {
  explicit RegistryRecord(ShellSpec shell_spec) : spec(std::move(shell_spec)) {}

  ShellSpec spec;
  StateRegistry state;
  EventHub events;
  WindowMap windows;
};

class WindowRegistry : public App {
 public:
  // Only binds the record: the host makes it after this base.
  explicit WindowRegistry(RegistryRecord& record)
      : spec_(record.spec), state_(record.state), events_(record.events), windows_(record.windows) {}

  // App
  StateRegistry& state() final { return state_; }
  Status emit(const std::string& event, const Json& payload) final;
  Status emit_to(std::string_view label, const std::string& event, const Json& payload) final;
  ListenerId listen(const std::string& event, EventListener listener) final;
  void unlisten(ListenerId id) final;
  std::optional<Bytes> asset(const std::string& path) const final;

  // Windows
  bool window_exists(std::string_view label) const final { return find_window(label) != nullptr; }
  std::expected<bool, std::string> window_visible(std::string_view label) const final;
  Status show_window(std::string_view label) final;
  Status hide_window(std::string_view label) final;
  Status focus_window(std::string_view label) final;
  Status unminimize_window(std::string_view label) final;
  Status minimize_window(std::string_view label) final;
  std::expected<bool, std::string> window_minimized(std::string_view label) const final;
  std::expected<bool, std::string> window_focused(std::string_view label) const final;
  Status toggle_maximize_window(std::string_view label) final;
  std::expected<bool, std::string> window_maximized(std::string_view label) const final;
  Status set_window_maximized(std::string_view label, bool maximized) final;
  std::expected<bool, std::string> window_fullscreen(std::string_view label) const final;
  Status leave_fullscreen(std::string_view label) final;
  std::expected<bool, std::string> window_decorated(std::string_view label) const final;
  Status set_window_decorations(std::string_view label, bool decorated) final;
  Status set_window_size(std::string_view label, double width, double height) final;
  Status request_attention(std::string_view label) final;
  Status set_window_badge(std::string_view label, const Bytes& image) final;
  Status start_dragging(std::string_view label) final;
  Status close_window(std::string_view label) final;
  Status navigate(std::string_view label, const std::string& url) final;
  Status reload(std::string_view label) final;
  std::expected<std::string, std::string> page_url(std::string_view label) const final;
  Status set_title(std::string_view label, const std::string& title) final;
  Status eval(std::string_view label, const std::string& script) final;
  void on_window_event(std::string_view label, WindowEventHandler handler) final;
  void on_new_window(std::string_view label, NewWindowHandler handler) final;
  void on_title_changed(std::string_view label, TitleHandler handler) final;
  void on_page_load(std::string_view label, PageLoadHandler handler) final;
  void on_navigation(std::string_view label, NavigationHandler handler) final;
  void on_process_failure(std::string_view label, ProcessFailureHandler handler) final;
  Status run_script(std::string_view label, const std::string& script, ScriptResult done) final;
  Status place_window(std::string_view label, int x, int y, int width, int height, bool show) final;
  Status on_permission_request(std::string_view label, PermissionHandler handler) final;
  std::expected<std::vector<SavedPermission>, std::string> saved_permissions(std::string_view label) const final;
  Status reset_saved_permission(std::string_view label, PermissionKind kind, const std::string& origin) final;
  Status apply_engine_settings(std::string_view label, const EngineSettings& settings) final;
  std::expected<bool, std::string> page_muted(std::string_view label) const final;
  Status set_page_muted(std::string_view label, bool muted) final;
  // Both engines run their browser process inside the program itself.
  std::expected<std::uint32_t, std::string> engine_process_id(std::string_view label) const final;

 protected:
  HostWindow* find_window(std::string_view label) const;
  template <class Window>
  Window* find_as(std::string_view label) const {
    return static_cast<Window*>(find_window(label));
  }
  // Known by its label from now on; false when the label is taken.
  bool register_window(std::unique_ptr<HostWindow> window);
  // No longer known; none when it was not.
  std::unique_ptr<HostWindow> unregister_window(std::string_view label);
  const WindowMap& windows() const { return windows_; }

  // Hands an event to the native listeners and the listening pages (or the target's page alone).
  void deliver(const PageEvent& event, std::optional<std::string> target);

  // The program's handlers, each copied before it runs: a handler may replace itself or end its window.
  void fire_window_event(const std::string& label, WindowEvent& event);
  // Pass where the window has no handler.
  NewWindowAnswer ask_new_window(const std::string& label, const NewWindowRequest& request);
  void title_changed(const std::string& label, const std::string& title);
  // The program's page-load hook, then the window's.
  void page_load(const PageLoadEvent& event);
  // The program's navigation guard, then the window's handler.
  bool navigation_allowed(const std::string& label, const std::string& address);
  void process_failed(const std::string& label);
  // Empty where the window has none.
  PermissionHandler permission_handler(const std::string& label) const;
  static std::string no_window(std::string_view label);

  ShellSpec& spec_;
  StateRegistry& state_;
  EventHub& events_;

 private:
  template <class Work>
  Status with_window(std::string_view label, Work work) {
    auto* window = find_window(label);
    if (!window) return std::unexpected(no_window(label));
    if constexpr (std::is_void_v<decltype(work(*window))>) {
      work(*window);
      return {};
    } else {
      return work(*window);
    }
  }
  std::expected<bool, std::string> read_state(std::string_view label, bool WindowState::*field) const;

  WindowMap& windows_;
};

}  // namespace quorin::shell
