#include "src/lib/webview/handlers.h"

#include "config/url.h"
#include "base/log.h"
#include "src/lib/windows/state.h"
#include "src/lib/webview/media_permission_state.h"
#include "src/lib/webview/permissions.h"

namespace quorin::webview {

namespace {

std::optional<config::Url> parsed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto url = config::parse_url(*text);
  if (!url) return std::nullopt;
  return *url;
}

std::optional<std::string> current_page_url(shell::App& app, const std::string& label) {
  auto url = app.page_url(label);
  if (!url) return std::nullopt;
  return *url;
}

void forget_label(shell::App& app, const std::string& label) {
  auto permissions = app.state().get<MediaPermissionState>();
  std::lock_guard lock(permissions->mutex);
  permissions->labels.erase(label);
}

}  // namespace

shell::PermissionState permission_event_handler(shell::App& app, const std::string& label,
                                                const shell::PermissionRequest& request) {
  using shell::PermissionKind;
  using shell::PermissionState;
  if (request.kind == PermissionKind::other) return PermissionState::engine_default;
  auto page = parsed(current_page_url(app, label));
  auto asking = parsed(request.request_url);
  if (request.kind == PermissionKind::clipboard_read) {
    auto login = app.state().get<LoginState>();
    return clipboard_read_allowed(*login, label, request.user_initiated, page, asking) ? PermissionState::allow
                                                                                       : PermissionState::deny;
  }
  return capture_allowed(label, page, asking) ? PermissionState::allow : PermissionState::deny;
}

void install_capture_permission_handler(shell::App& app, const std::string& label) {
  {
    auto permissions = app.state().get<MediaPermissionState>();
    std::lock_guard lock(permissions->mutex);
    if (!permissions->labels.insert(label).second) return;
  }
  auto installed = app.on_permission_request(label, [&app, label](const shell::PermissionRequest& request) {
    return permission_event_handler(app, label, request);
  });
  if (!installed) {
    forget_label(app, label);
    log::to("app_lib")->error("[окно] обработчик разрешений захвата не установлен");
    return;
  }
  load_saved_permissions(app, label);
  if (label == "main") mute_native_view(app, label);
}

void load_saved_permissions(shell::App& app, const std::string& label) {
  auto saved = app.saved_permissions(label);
  if (!saved) {
    log::to("app_lib")->warn("[окно] сохранённые разрешения буфера не прочитаны");
    return;
  }
  std::size_t resets = 0;
  for (const auto& permission : *saved) {
    if (permission.kind != shell::PermissionKind::clipboard_read) continue;
    if (!app.reset_saved_permission(label, permission.kind, permission.origin)) {
      log::to("app_lib")->warn("[окно] сохранённое разрешение буфера не сброшено");
      continue;
    }
    ++resets;
  }
  if (resets > 0) {
    log::to("app_lib")->warn("[окно] сброшено сохранённых разрешений буфера: {} (не по умолчанию было {})", resets,
                             saved->size());
  } else {
    log::to("app_lib")->info("[окно] разрешения профиля: не по умолчанию {}, буфер сброшен 0", saved->size());
  }
}

void mute_native_view(shell::App& app, const std::string& label) {
  if (!app.apply_engine_settings(label, {.context_menu = false, .autofill = false, .password_saving = false})) {
    log::to("app_lib")->warn("[окно] родной вид WebView2 не приглушён");
  }
}

}  // namespace quorin::webview
