#pragma once
// The shell's windows, by label: their state, their pages and the page's browser engine. Calls must
// run on the main thread (App::post gets there from any thread).
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/types.h"

namespace quorin::shell {

using WindowEventHandler = std::function<void(WindowEvent&)>;
// Decides one permission request of a window's pages: allow or deny, or engine_default to leave it
// to the engine. Decisions hold for this run only; the engine does not save them.
using PermissionHandler = std::function<PermissionState(const PermissionRequest&)>;
// Asked when a page of the window wants a new window; the engine never opens one of its own.
using NewWindowHandler = std::function<NewWindowAnswer(const NewWindowRequest& request)>;
// Hears the document title of a window's page whenever it changes.
using TitleHandler = std::function<void(const std::string& title)>;
// Hears each page load of the window, as the shell's page-load hook does.
using PageLoadHandler = std::function<void(const PageLoadEvent& event)>;
// Asked for each main-frame navigation of the window, after the shell's guard; false refuses it.
using NavigationHandler = std::function<bool(const std::string& url)>;
// Hears the end of the process that runs the window's page (crashed, killed or unresponsive).
using ProcessFailureHandler = std::function<void()>;
// The value of a script run in a page as JSON text ("true", "false", "null", ...), or the failure.
using ScriptResult = std::function<void(std::expected<std::string, std::string> value)>;

class Windows {
 public:
  virtual ~Windows() = default;

  virtual Status create_window(const WindowOptions& options) = 0;
  virtual bool window_exists(std::string_view label) const = 0;
  virtual std::expected<bool, std::string> window_visible(std::string_view label) const = 0;
  virtual Status show_window(std::string_view label) = 0;
  virtual Status hide_window(std::string_view label) = 0;
  virtual Status focus_window(std::string_view label) = 0;
  virtual Status unminimize_window(std::string_view label) = 0;
  virtual Status minimize_window(std::string_view label) = 0;
  virtual std::expected<bool, std::string> window_minimized(std::string_view label) const = 0;
  // Whether the window has the input focus.
  virtual std::expected<bool, std::string> window_focused(std::string_view label) const = 0;
  virtual Status toggle_maximize_window(std::string_view label) = 0;
  virtual std::expected<bool, std::string> window_maximized(std::string_view label) const = 0;
  virtual Status set_window_maximized(std::string_view label, bool maximized) = 0;
  virtual std::expected<bool, std::string> window_fullscreen(std::string_view label) const = 0;
  virtual Status leave_fullscreen(std::string_view label) = 0;
  // Whether the window has the system's frame and title bar.
  virtual std::expected<bool, std::string> window_decorated(std::string_view label) const = 0;
  virtual Status set_window_decorations(std::string_view label, bool decorated) = 0;
  // The inner size, in logical pixels.
  virtual Status set_window_size(std::string_view label, double width, double height) = 0;
  // Draws the eye to a window out of sight: its taskbar button flashes (an urgent window where the
  // window manager has no taskbar) until the window is activated.
  virtual Status request_attention(std::string_view label) = 0;
  // A badge (PNG or ICO) drawn onto the window's icon, where the taskbar shows it; empty bytes
  // clear it. An image that cannot be read clears it too and answers an error.
  virtual Status set_window_badge(std::string_view label, const Bytes& image) = 0;
  // Lets the window manager move the window with the pointer (a custom title bar's drag).
  virtual Status start_dragging(std::string_view label) = 0;
  virtual Status close_window(std::string_view label) = 0;    // asks; handlers may prevent
  virtual Status destroy_window(std::string_view label) = 0;  // no asking
  virtual Status navigate(std::string_view label, const std::string& url) = 0;
  virtual Status reload(std::string_view label) = 0;
  virtual std::expected<std::string, std::string> page_url(std::string_view label) const = 0;
  virtual Status set_title(std::string_view label, const std::string& title) = 0;
  // Runs script in the window's page; the result is not waited for.
  virtual Status eval(std::string_view label, const std::string& script) = 0;
  virtual void on_window_event(std::string_view label, WindowEventHandler handler) = 0;
  virtual void on_new_window(std::string_view label, NewWindowHandler handler) = 0;
  virtual void on_title_changed(std::string_view label, TitleHandler handler) = 0;
  virtual void on_page_load(std::string_view label, PageLoadHandler handler) = 0;
  virtual void on_navigation(std::string_view label, NavigationHandler handler) = 0;
  virtual void on_process_failure(std::string_view label, ProcessFailureHandler handler) = 0;
  // Runs script in the window's page; `done` hears its value on the main thread (never, when the
  // page goes first).
  virtual Status run_script(std::string_view label, const std::string& script, ScriptResult done) = 0;
  // Puts the window at that outer rectangle in desktop pixels, on top of other windows; with `show`
  // it also shows it, without activating it.
  virtual Status place_window(std::string_view label, int x, int y, int width, int height, bool show) = 0;
  // An address (an asset path or absolute) in the form the engine reports it for a loaded page.
  virtual std::string presented_url(const std::string& url) const = 0;

  // The window's browser engine: its permission requests, the decisions its profile saved in
  // earlier runs, its own page features, and its page's sound.
  virtual Status on_permission_request(std::string_view label, PermissionHandler handler) = 0;
  virtual std::expected<std::vector<SavedPermission>, std::string> saved_permissions(std::string_view label) const = 0;
  virtual Status reset_saved_permission(std::string_view label, PermissionKind kind, const std::string& origin) = 0;
  virtual Status apply_engine_settings(std::string_view label, const EngineSettings& settings) = 0;
  virtual std::expected<bool, std::string> page_muted(std::string_view label) const = 0;
  virtual Status set_page_muted(std::string_view label, bool muted) = 0;
  // The process that plays the page's sound: the engine's browser process (renderers and the audio
  // service are its children).
  virtual std::expected<std::uint32_t, std::string> engine_process_id(std::string_view label) const = 0;
  // Forgets every cookie the windows' web profile (not the overlays') sends to the origin's host.
  virtual Status clear_site_cookies(const std::string& origin) = 0;
};

}  // namespace quorin::shell
