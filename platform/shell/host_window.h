#pragma once
// One window as a host keeps it: what the program hung on it, its current page's life, and the
// window's own work, which each host does in its world (Qt's widgets, or the headless records).
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/page_channel.h"
#include "platform/shell/types.h"
#include "platform/shell/windows.h"

namespace quorin::shell {

// The program's handlers of one window.
struct WindowHooks {
  std::vector<WindowEventHandler> events;
  NewWindowHandler new_window;
  TitleHandler title_changed;
  PermissionHandler permissions;
  PageLoadHandler page_load;
  NavigationHandler navigation;
  ProcessFailureHandler process_failure;
};

// The window as the window manager shows it.
struct WindowState {
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  bool decorated = true;
};

class HostWindow {
 public:
  explicit HostWindow(std::string window_label) : label(std::move(window_label)) {}
  virtual ~HostWindow() = default;
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  const std::string label;
  WindowHooks hooks;
  std::shared_ptr<PageLife> life = std::make_shared<PageLife>();  // the current page's

  virtual WindowState state() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  virtual void set_minimized(bool minimized) = 0;
  virtual void set_maximized(bool maximized) = 0;
  virtual void leave_fullscreen() = 0;
  virtual void set_decorated(bool decorated) = 0;
  virtual void resize(double width, double height) = 0;
  virtual Status request_attention() = 0;
  virtual Status set_badge(const Bytes& image) = 0;
  virtual Status start_dragging() = 0;
  virtual void set_window_title(const std::string& title) = 0;
  virtual void place(int x, int y, int width, int height, bool show) = 0;

  // The page: `address` is absolute, the own origin's already written out.
  virtual void navigate(const std::string& address) = 0;
  virtual void reload() = 0;
  virtual std::string address() const = 0;
  virtual void eval(const std::string& script) = 0;
  virtual void run_script(const std::string& script, ScriptResult done) = 0;
  // An event the page listens to.
  virtual void receive(const PageEvent& event) = 0;

  // The page's engine.
  virtual std::expected<std::vector<SavedPermission>, std::string> read_saved_permissions() const = 0;
  virtual Status forget_saved_permission(PermissionKind kind, const std::string& origin) = 0;
  virtual Status apply_engine_settings(const EngineSettings& settings) = 0;
  virtual std::expected<bool, std::string> audio_muted() const = 0;
  virtual Status set_audio_muted(bool muted) = 0;
};

}  // namespace quorin::shell
