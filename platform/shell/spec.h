#pragma once
// Everything the program hands the shell before it is built: plug-ins, schemes, hooks, the access
// check and the asset resolver. Both hosts (Qt and headless) are built from one ShellSpec.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "platform/shell/app.h"
#include "platform/shell/invocation.h"
#include "platform/shell/media_trust.h"
#include "platform/shell/types.h"

namespace quorin::shell {

struct Plugin {
  std::string name;
  Json settings;
};

// Decides a page's call before any handler runs; true admits it.
struct AccessRequest {
  const std::string& command;
  const std::string& window;
  const std::string& webview;
  bool local_page;
  const std::optional<std::string>& page_url;
};
// The answer of the access check. A plain bool converts to it; a command that takes scoped
// values (the opener) reads them from the admitting grants' scopes.
struct AccessDecision {
  AccessDecision(bool admit) : admitted(admit) {}  // NOLINT: bool converts on purpose
  AccessDecision(bool admit, ScopeValues values) : admitted(admit), scope(std::move(values)) {}
  bool admitted = false;
  ScopeValues scope;
};
using AccessCheck = std::function<AccessDecision(const AccessRequest&)>;

// Serves a page of the shell's own origin: the asset and, for pages, the policy to apply.
struct AssetResponse {
  Bytes body;
  std::string content_type;
  std::optional<std::string> content_security_policy;
};
using AssetResolver = std::function<std::optional<AssetResponse>(const std::string& url_path)>;

using SchemeHandler = std::function<SchemeResponse(const SchemeRequest&)>;
using InvokeHandler = std::function<bool(Invocation&)>;
using SetupHook = std::function<std::expected<void, std::string>(App&)>;
using PageLoadHook = std::function<void(App&, const PageLoadEvent&)>;
using RunEventHook = std::function<void(App&, RunEvent&)>;
// Consulted for every navigation of every window; true lets it proceed.
using NavigationHook = std::function<bool(App&, const std::string& label, const std::string& url)>;
using SecondStartHook = std::function<void(App&, const SecondStart&)>;
// Receives the log lines pages write through the shell; the target names the writer.
using LogHook = std::function<void(LogLevel, const std::string& target, const std::string& message)>;

struct ShellSpec {
  std::string identifier;    // reverse-domain application id; names the single-instance socket
  std::string product_name;  // window titles, tray tooltip
  std::string version;       // the application's version, as pages read it
  std::vector<Plugin> plugins;
  std::vector<std::pair<std::string, SchemeHandler>> schemes;
  std::vector<std::function<void(StateRegistry&)>> managed;  // registered in order at build
  InvokeHandler invoke;
  SetupHook setup;
  PageLoadHook page_load;
  NavigationHook navigation_guard;
  SecondStartHook second_start;
  AccessCheck access;
  AssetResolver assets;
  LogHook log;  // none: lines go to the standard error stream
  // Shell scripts run in every page before its own scripts (the page's view of the shell).
  std::vector<std::string> global_scripts;
  // Browser-engine flags taken from the environment at start.
  std::vector<std::string> engine_flags;
  // The media rooms whose private certificate a page may get past (admit_media_room_certificate).
  MediaRoomSetting media_rooms;
};

// The running shell: built from a spec by a host, then given the main thread.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual App& app() = 0;
  // Runs the event loop until exit; returns the exit code.
  virtual int run(RunEventHook on_run_event) = 0;
};

}  // namespace quorin::shell
