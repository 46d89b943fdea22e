#include "platform/shell/plugin_commands.h"

#include <atomic>
#include <cstdio>
#include <expected>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/shell/call_args.h"
#include "platform/shell/global_shortcut_commands.h"

namespace quorin::shell {

namespace {

using Outcome = std::expected<Json, std::string>;
using Command = Outcome (*)(const PluginContext&, const Invocation&);

std::expected<std::string, std::string> text_argument(const Invocation& invocation, std::string_view key) {
  const Json* value = argument(invocation, key);
  if (!value) return std::unexpected(invalid_args(invocation, key, "missing required key " + std::string(key)));
  if (!value->is_string()) return std::unexpected(invalid_args(invocation, key, "expected a string"));
  return value->get<std::string>();
}

std::expected<std::int64_t, std::string> integer_argument(const Invocation& invocation, std::string_view key) {
  const Json* value = argument(invocation, key);
  if (!value) return std::unexpected(invalid_args(invocation, key, "missing required key " + std::string(key)));
  if (!value->is_number_integer()) return std::unexpected(invalid_args(invocation, key, "expected an integer"));
  return value->get<std::int64_t>();
}

// Event names travel into pages and listener tables; keep them to a plain alphabet.
std::expected<std::string, std::string> event_argument(const Invocation& invocation) {
  auto name = text_argument(invocation, "event");
  if (!name) return name;
  bool plain = !name->empty();
  for (char c : *name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    plain = plain && ok;
  }
  if (!plain) {
    return std::unexpected(
        invalid_args(invocation, "event", "event names hold only letters, digits, `-`, `/`, `:` and `_`"));
  }
  return name;
}

Outcome done(Status status) {
  if (!status) return std::unexpected(status.error());
  return Json(nullptr);
}

Outcome app_version(const PluginContext& context, const Invocation&) { return Json(context.spec.version); }

Outcome event_emit(const PluginContext& context, const Invocation& invocation) {
  auto name = event_argument(invocation);
  if (!name) return std::unexpected(name.error());
  const Json* payload = argument(invocation, "payload");
  context.emit_event(PageEvent{*name, payload ? payload->dump() : "null", invocation.window});
  return Json(nullptr);
}

Outcome event_listen(const PluginContext& context, const Invocation& invocation) {
  auto name = event_argument(invocation);
  if (!name) return std::unexpected(name.error());
  auto handler = integer_argument(invocation, "handler");
  if (!handler) return std::unexpected(handler.error());
  context.events.page_listen(invocation.window, *name, *handler);
  return Json(*handler);
}

Outcome event_unlisten(const PluginContext& context, const Invocation& invocation) {
  auto name = event_argument(invocation);
  if (!name) return std::unexpected(name.error());
  auto handler = integer_argument(invocation, "eventId");
  if (!handler) return std::unexpected(handler.error());
  context.events.page_unlisten(invocation.window, *name, *handler);
  return Json(nullptr);
}

// The shell holds no resources for pages yet, so every handle a page names is unknown.
Outcome resources_close(const PluginContext&, const Invocation& invocation) {
  auto rid = integer_argument(invocation, "rid");
  if (!rid) return std::unexpected(rid.error());
  return std::unexpected("resource id " + std::to_string(*rid) + " is invalid");
}

// Window commands act on the calling window only; a label the page names is not consulted.
Outcome window_close(const PluginContext& context, const Invocation& invocation) {
  return done(context.app.close_window(invocation.window));
}

Outcome window_minimize(const PluginContext& context, const Invocation& invocation) {
  return done(context.app.minimize_window(invocation.window));
}

Outcome window_toggle_maximize(const PluginContext& context, const Invocation& invocation) {
  return done(context.app.toggle_maximize_window(invocation.window));
}

Outcome window_start_dragging(const PluginContext& context, const Invocation& invocation) {
  return done(context.app.start_dragging(invocation.window));
}

Outcome window_is_minimized(const PluginContext& context, const Invocation& invocation) {
  auto minimized = context.app.window_minimized(invocation.window);
  if (!minimized) return std::unexpected(minimized.error());
  return Json(*minimized);
}

Outcome window_set_focus(const PluginContext& context, const Invocation& invocation) {
  return done(context.app.focus_window(invocation.window));
}

// Levels as pages number them: 1 trace, 2 debug, 3 info, 4 warn, 5 error.
Outcome log_log(const PluginContext& context, const Invocation& invocation) {
  auto level = integer_argument(invocation, "level");
  if (!level) return std::unexpected(level.error());
  if (*level < 1 || *level > 5) return std::unexpected(invalid_args(invocation, "level", "expected 1 to 5"));
  auto message = text_argument(invocation, "message");
  if (!message) return std::unexpected(message.error());
  std::string target = "webview";
  if (const Json* location = argument(invocation, "location"); location && location->is_string()) {
    target += ":" + location->get<std::string>();
  }
  auto kind = static_cast<LogLevel>(*level - 1);
  if (context.spec.log) {
    context.spec.log(kind, target, *message);
  } else {
    static constexpr const char* names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
    std::fprintf(stderr, "[%s][%s] %s\n", names[*level - 1], target.c_str(), message->c_str());
  }
  return Json(nullptr);
}

Outcome notification_is_permission_granted(const PluginContext& context, const Invocation&) {
  return Json(context.app.notifications_available());
}

Outcome notification_request_permission(const PluginContext& context, const Invocation&) {
  return Json(context.app.notifications_available() ? "granted" : "denied");
}

Outcome notification_notify(const PluginContext& context, const Invocation& invocation) {
  static std::atomic<std::int64_t> next_id{1};
  const Json* options = argument(invocation, "options");
  if (!options || !options->is_object())
    return std::unexpected(invalid_args(invocation, "options", "expected an object"));
  Notification notification;
  auto text = [&](const char* key) -> std::expected<std::string, std::string> {
    auto found = options->find(key);
    if (found == options->end() || found->is_null()) return std::string();
    if (!found->is_string())
      return std::unexpected(invalid_args(invocation, "options", std::string(key) + " must be a string"));
    return found->get<std::string>();
  };
  auto title = text("title");
  auto body = text("body");
  auto icon = text("icon");
  if (!title) return std::unexpected(title.error());
  if (!body) return std::unexpected(body.error());
  if (!icon) return std::unexpected(icon.error());
  if (title->empty()) return std::unexpected(invalid_args(invocation, "options", "title is required"));
  auto id = options->find("id");
  if (id != options->end() && !id->is_null() && !id->is_number_integer()) {
    return std::unexpected(invalid_args(invocation, "options", "id must be an integer"));
  }
  notification.id = (id != options->end() && id->is_number_integer()) ? id->get<std::int64_t>() : next_id++;
  notification.title = std::move(*title);
  notification.body = std::move(*body);
  notification.icon = std::move(*icon);
  return done(context.app.show_notification(notification));
}

Outcome notification_remove_active(const PluginContext& context, const Invocation& invocation) {
  const Json* list = argument(invocation, "notifications");
  if (!list || !list->is_array()) return std::unexpected(invalid_args(invocation, "notifications", "expected a list"));
  std::vector<std::int64_t> ids;
  for (const auto& entry : *list) {
    const Json* id = &entry;
    if (entry.is_object()) {
      auto found = entry.find("id");
      id = found == entry.end() ? nullptr : &*found;
    }
    if (!id || !id->is_number_integer()) {
      return std::unexpected(invalid_args(invocation, "notifications", "each entry needs an integer id"));
    }
    ids.push_back(id->get<std::int64_t>());
  }
  return done(context.app.remove_notifications(ids));
}

bool scope_names_url(const std::vector<Json>& values, const std::string& url) {
  for (const auto& value : values) {
    if (!value.is_object()) continue;
    auto found = value.find("url");
    if (found != value.end() && found->is_string() && found->get<std::string>() == url) return true;
  }
  return false;
}

// Opens only an address that the admitting grants' scope allows, compared exactly.
Outcome opener_open_url(const PluginContext& context, const Invocation& invocation) {
  auto url = text_argument(invocation, "url");
  if (!url) return std::unexpected(url.error());
  if (const Json* with = argument(invocation, "with"); with && !with->is_null()) {
    return std::unexpected(invalid_args(invocation, "with", "opening with a chosen program is not supported"));
  }
  if (!scope_names_url(invocation.scope.allow, *url) || scope_names_url(invocation.scope.deny, *url)) {
    return std::unexpected("Not allowed to open url " + *url);
  }
  return done(context.app.open_external(*url));
}

Outcome process_restart(const PluginContext& context, const Invocation&) {
  context.app.restart();
  return Json(nullptr);
}

// The managed updater replaces the stock one; until it is wired the stock entry points refuse.
Outcome updater_unavailable(const PluginContext&, const Invocation&) { return std::unexpected("updater unavailable"); }

Outcome shortcuts_register(const PluginContext&, const Invocation& invocation) { return shortcut_register(invocation); }
Outcome shortcuts_unregister(const PluginContext&, const Invocation& invocation) {
  return shortcut_unregister(invocation);
}
Outcome shortcuts_unregister_all(const PluginContext&, const Invocation& invocation) {
  return shortcut_unregister_all(invocation);
}
Outcome shortcuts_is_registered(const PluginContext&, const Invocation& invocation) {
  return shortcut_is_registered(invocation);
}

const std::unordered_map<std::string_view, Command>& commands() {
  static const std::unordered_map<std::string_view, Command> table{
      {"plugin:app|version", app_version},
      {"plugin:event|emit", event_emit},
      {"plugin:event|listen", event_listen},
      {"plugin:event|unlisten", event_unlisten},
      {"plugin:resources|close", resources_close},
      {"plugin:window|close", window_close},
      {"plugin:window|minimize", window_minimize},
      {"plugin:window|toggle_maximize", window_toggle_maximize},
      {"plugin:window|start_dragging", window_start_dragging},
      {"plugin:window|is_minimized", window_is_minimized},
      {"plugin:window|set_focus", window_set_focus},
      {"plugin:log|log", log_log},
      {"plugin:notification|is_permission_granted", notification_is_permission_granted},
      {"plugin:notification|request_permission", notification_request_permission},
      {"plugin:notification|notify", notification_notify},
      {"plugin:notification|remove_active", notification_remove_active},
      {"plugin:opener|open_url", opener_open_url},
      {"plugin:process|restart", process_restart},
      {"plugin:updater|check", updater_unavailable},
      {"plugin:updater|download", updater_unavailable},
      {"plugin:updater|install", updater_unavailable},
      {"plugin:global-shortcut|register", shortcuts_register},
      {"plugin:global-shortcut|register_all", shortcuts_register},
      {"plugin:global-shortcut|unregister", shortcuts_unregister},
      {"plugin:global-shortcut|unregister_all", shortcuts_unregister_all},
      {"plugin:global-shortcut|is_registered", shortcuts_is_registered},
  };
  return table;
}

}  // namespace

bool serve_plugin_command(const PluginContext& context, Invocation& invocation) {
  auto found = commands().find(invocation.command);
  if (found == commands().end()) return false;
  auto outcome = found->second(context, invocation);
  if (outcome) {
    invocation.responder.resolve(std::move(*outcome));
  } else {
    invocation.responder.reject(std::move(outcome.error()));
  }
  return true;
}

}  // namespace quorin::shell
