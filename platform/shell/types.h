#pragma once
// Records that cross the shell layer: invocations, replies, windows, events, tray, scheme requests.
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json.h"

namespace quorin::shell {

using Json = nlohmann::ordered_json;
using Status = std::expected<void, std::string>;
using Bytes = std::vector<std::uint8_t>;

// A command body: JSON for ordinary calls, raw bytes for uploads such as save_download.
using Body = std::variant<Json, Bytes>;

// The answer to one command: a JSON value, or a failure value (usually a JSON string).
struct Reply {
  bool ok = true;
  Json value;
};

// Where the calling page came from. `local` means the shell served it from its own asset origin.
struct PageOrigin {
  bool local = false;
  std::string url;
};

struct WindowOptions {
  std::string label;
  std::string url;  // an asset path ("index.html") or an absolute address
  std::string title;
  double width = 800;
  double height = 600;
  // The outer position on the desktop; none: where the window manager puts it.
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool center = false;
  // With center: the window whose screen the new one is centred on; none there, the primary screen.
  std::string screen_of;
  bool decorations = true;
  bool resizable = true;
  bool visible = true;
  bool focus = true;
  bool drag_drop = true;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  // A see-through window over other programs: it never takes the input or the focus, shows without
  // activation, keeps an off-the-record profile of its own and has no command bridge in its page.
  bool overlay = false;
  // Script run in every document of this window before the page's own scripts.
  std::string initialization_script;
};

// A page's request for a new window (window.open, target=_blank), with the position and size its
// features asked for.
struct NewWindowRequest {
  std::string url;
  std::optional<int> x;
  std::optional<int> y;
  std::optional<int> width;
  std::optional<int> height;
  bool user_initiated = false;
};

// What becomes of it: left to the shell (links the user opens go to the system), refused, or a
// window of ours built around the request's own page, so that the opener keeps script access to
// the new document.
struct NewWindowAnswer {
  enum class Kind { pass, deny, create };
  Kind kind = Kind::pass;
  WindowOptions window;  // for create; its url is not loaded, the request's page is kept
};

enum class WindowEventKind { close_requested, destroyed, resized, focused, unfocused };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::resized;
  std::string label;
  int width = 0;
  int height = 0;
  // Only meaningful for close_requested: set to keep the window open.
  bool prevent_close = false;
};

enum class PageLoadPhase { started, finished };

struct PageLoadEvent {
  std::string label;
  std::string url;
  PageLoadPhase phase = PageLoadPhase::started;
};

enum class RunEventKind { ready, exit_requested, window_destroyed, exit };

struct RunEvent {
  RunEventKind kind = RunEventKind::ready;
  std::string label;  // window_destroyed: the window's label
  int exit_code = 0;
};

// An event between page and native code: a name and a JSON payload kept as text.
struct PageEvent {
  std::string name;
  std::string payload;
  std::string source;  // label of the sending window; empty when native code sent it
};

struct TrayItem {
  std::string id;
  std::string text;
  bool enabled = true;
};

struct TrayOptions {
  std::string id;
  std::string tooltip;
  Bytes icon_png;  // empty: no image
  std::vector<TrayItem> menu;
  bool menu_on_left_click = false;
};

enum class TrayEventKind { menu_item, click, double_click };

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::click;
  std::string tray_id;
  std::string item_id;  // menu_item only
};

struct SchemeRequest {
  std::string window_label;
  std::string url;
  std::string method = "GET";
};

struct SchemeResponse {
  int status = 200;
  std::string content_type;
  Bytes body;
};

// The scoped values of the grants that admitted a call (for example the addresses the opener may
// open): each value as the capability wrote it, usually an object such as {"url": "..."}.
struct ScopeValues {
  std::vector<Json> allow;
  std::vector<Json> deny;
};

enum class LogLevel { trace, debug, info, warn, error };

// A desktop notification as the page asks for it; `id` names it for later removal.
struct Notification {
  std::int64_t id = 0;
  std::string title;
  std::string body;
  std::string icon;
  // When set, the notification offers its default action; choosing it calls this on the main thread.
  std::function<void()> activated;
};

// A browser-engine permission a page asks for; the kinds the program decides itself, the rest
// stay with the engine.
enum class PermissionKind { microphone, camera, clipboard_read, other };
enum class PermissionState { engine_default, allow, deny };

struct PermissionRequest {
  PermissionKind kind = PermissionKind::other;
  std::optional<std::string> request_url;  // the asking origin as the engine reports it
  bool user_initiated = false;
};

// A decision the engine's profile keeps beyond this run.
struct SavedPermission {
  PermissionKind kind = PermissionKind::other;
  std::string origin;
  PermissionState state = PermissionState::engine_default;
};

// The engine's own page features that the program may switch off.
struct EngineSettings {
  bool context_menu = true;
  bool autofill = true;
  bool password_saving = true;
};

// Arguments and working directory handed over by a second start of the program.
struct SecondStart {
  std::vector<std::string> args;
  std::string cwd;
};

}  // namespace quorin::shell
