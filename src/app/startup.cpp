#include "src/app/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include "config/access_check.h"
#include "config/startup_context.h"
#include "src/lib/session/download_entry.h"
#include "base/app_paths.h"
#include "src/lib/assets/resolver.h"
#include "src/lib/assets/store.h"
#include "src/lib/webview/browser_args.h"
#include "src/app/development_updates.h"
#include "src/app/invoke_chain.h"
#include "src/lib/commands/command_runtime.h"
#include "base/log.h"
#include "src/lib/windows/state.h"
#include "src/app/main_window.h"
#include "src/lib/webview/media_permission_state.h"
#include "src/lib/webview/navigation_guard.h"
#include "base/png.h"
#include "src/app/setup.h"
#include "src/app/stand_in_service.h"
#include "src/lib/windows/front.h"
#include "platform/shell/updater/version_query.h"
#include "src/managed_update/relaunch.h"
#include "src/managed_update/state.h"
#include "src/music/state.h"
#include "src/native_share/state.h"
#include "src/native_voice/glue/media_room.h"
#include "src/native_voice/state.h"
#include "src/overlay_host/scheme.h"
#include "src/screen_capture/states.h"

namespace quorin::startup {

namespace {

struct ContextJob {
  std::optional<std::expected<config::StartupContext, std::string>> result;
};

void* build_context_thread(void* raw) {
  auto* job = static_cast<ContextJob*>(raw);
  pthread_setname_np(pthread_self(), "context-gen");
  job->result = config::build_context();
  return nullptr;
}

template <class T>
std::function<void(shell::StateRegistry&)> managed() {
  return [](shell::StateRegistry& registry) { registry.manage_once(std::make_shared<T>()); };
}

std::optional<shell::Bytes> default_icon_png(const config::StartupContext& context) {
  const auto& icon = context.default_window_icon;
  png::Image image{icon.width, icon.height, icon.rgba};
  auto encoded = png::encode(image);
  if (!encoded) return std::nullopt;
  return *encoded;
}

shell::Json scope_json(const config::ScopeValue& value) {
  return std::visit(
      [](const auto& v) -> shell::Json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, config::ScopeValue::List>) {
          shell::Json list = shell::Json::array();
          for (const auto& item : v) list.push_back(scope_json(item));
          return list;
        } else if constexpr (std::is_same_v<V, config::ScopeValue::Map>) {
          shell::Json map = shell::Json::object();
          for (const auto& [key, item] : v) map[key] = scope_json(item);
          return map;
        } else {
          return shell::Json(v);
        }
      },
      value.value);
}

spdlog::level::level_enum spdlog_level(shell::LogLevel level) {
  switch (level) {
    case shell::LogLevel::trace:
      return spdlog::level::trace;
    case shell::LogLevel::debug:
      return spdlog::level::debug;
    case shell::LogLevel::info:
      return spdlog::level::info;
    case shell::LogLevel::warn:
      return spdlog::level::warn;
    case shell::LogLevel::error:
      return spdlog::level::err;
  }
  return spdlog::level::err;
}

}  // namespace

std::expected<config::StartupContext, std::string> build_context_on_large_stack() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, context_stack_size);
  ContextJob job;
  pthread_t thread;
  int started = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (started != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(started));
    std::abort();
  }
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

shell::ShellSpec assemble(const config::StartupContext& context, std::vector<std::string> engine_flags) {
  const auto& cfg = context.config;
  shell::ShellSpec spec;
  spec.identifier = cfg.identifier;
  spec.product_name = cfg.product_name;
  spec.version = cfg.version;
  spec.log = [](shell::LogLevel level, const std::string& target, const std::string& message) {
    log::to(target)->log(spdlog_level(level), message);
  };
  spec.engine_flags = std::move(engine_flags);

  spec.plugins = {
      {"single-instance", nullptr},
      {"notification", nullptr},
      {"updater", cfg.plugins.contains("updater") ? cfg.plugins.at("updater") : shell::Json::object()},
      {"process", nullptr},
      {"opener", {{"openLinks", true}}},
      {"main-navigation-guard", nullptr},
      {"global-shortcut", nullptr},
  };

  const assets::Store store = assets::embedded();
  std::string policy = cfg.content_security_policy;
  if (auto stand_in = stand_in_service::origin_from_environment()) {
    policy = stand_in_service::allow_connections(policy, *stand_in);
    spec.global_scripts.push_back(stand_in_service::page_script(*stand_in));
  }
  const auto media_rooms = native_voice_glue::media_room_setting_from_environment();
  if (std::getenv(std::string(native_voice_glue::media_hosts_variable).c_str())) {
    policy = stand_in_service::allow_media_rooms(policy, media_rooms.hosts);
  }
  spec.schemes.emplace_back("quorin-overlay", [store](const shell::SchemeRequest& request) {
    auto stored = [&store](std::string_view key) -> std::optional<overlay_host::StoredFile> {
      auto body = assets::get(store, key);
      if (!body) return std::nullopt;
      return overlay_host::StoredFile{std::move(*body), std::string(assets::content_type(key))};
    };
    return overlay_host::deliverable(overlay_host::serve_overlay_asset(request.window_label, request, stored));
  });

  spec.managed = {
      managed<LoginState>(),
      managed<managed_update::ManagedUpdateState>(),
      managed<LoginReload>(),
      managed<downloads::DownloadState>(),
      managed<music::MusicNativeState>(),
      managed<screen_capture::ОчередьЗвука>(),
      managed<screen_capture::ОчередьМоста>(),
      managed<screen_capture::МастерскаяПревью>(),
      managed<MediaPermissionState>(),
      managed<screen_capture::ЗвукПоказа>(),
      managed<screen_capture::КартинкаПоказа>(),
      managed<голос_натив::ГолосНатив>(),
      managed<native_share::ПоказНатив>(),
  };

  spec.invoke = invoke_chain;
  spec.media_rooms = media_rooms;
  SetupInput setup{cfg.product_name, {}, cfg.windows, default_icon_png(context), store};
  if (auto folder = app_paths::log_dir(cfg.identifier)) setup.log_folder = *folder;
  setup.identifier = cfg.identifier;
  spec.setup = [setup](shell::App& app) -> std::expected<void, std::string> {
    if (setup.log_folder.empty()) return std::unexpected("no application log folder");
    return setup_app(app, setup);
  };
  spec.page_load = main_window::handle_page_load;
  spec.navigation_guard = shell_navigation;
  spec.second_start = [](shell::App& app, const shell::SecondStart&) { focus_login_or_main(app); };

  auto table = std::make_shared<config::AccessTable>(context.access.table);
  spec.access = [table](const shell::AccessRequest& request) -> shell::AccessDecision {
    config::CallerOrigin origin = config::LocalPage{};
    if (!request.local_page) {
      if (!request.page_url) return false;
      origin = config::PageUrl{*request.page_url};
    }
    auto grants = config::admit_call(*table, request.command, request.window, request.webview, origin);
    if (!grants) return false;
    shell::ScopeValues scope;
    for (const auto* grant : *grants) {
      if (!grant->scope_id) continue;
      if (const auto* values = table->scope(*grant->scope_id)) {
        for (const auto& value : values->allow) scope.allow.push_back(scope_json(value));
        for (const auto& value : values->deny) scope.deny.push_back(scope_json(value));
      }
    }
    return {true, std::move(scope)};
  };
  // A development run signs in at a local stand-in of the service; its pages get what the
  // login window's capability grants the service's own sign-in pages.
  if (auto login_stand_in = stand_in_service::origin_from_environment(stand_in_service::login_variable)) {
    spec.access = [access = std::move(spec.access),
                   origin = *login_stand_in](const shell::AccessRequest& request) -> shell::AccessDecision {
      if (request.window == "login" && stand_in_service::is_login_command(request.command) && request.page_url &&
          stand_in_service::same_origin(*request.page_url, origin))
        return true;
      return access(request);
    };
  }
  spec.assets = [store, policy](const std::string& path) { return assets::resolve(store, path, policy); };
  // The shell's page interface script covers its own and its plug-ins' globals, so the context's
  // script list names parts that the host already brings.
  return spec;
}

int run(int argc, char** argv, const ContextBuilder& build_context, const ShellFactory& build_shell) {
  // The version query an install and a start ask of a program, answered before anything starts.
  if (argc == 2 && argv[1] == updater::kVersionFlag) {
    auto config = config::shell_config();
    if (!config) return context_failure_exit_code;
    std::printf("%s\n", config->version.c_str());
    return 0;
  }
  if (auto development = development_updates::from_environment()) {
    log::to("app_lib::managed_update")
        ->info("[обновление] доверяю и ключу разработки; пробные версии в {}", development->versions_folder.string());
    managed_update::start_installed_version(argv, development->versions_folder);
  } else if (auto folder = managed_update::versions_folder()) {
    managed_update::start_installed_version(argv, *folder);
  }
  auto flags = browser_args::apply_to_environment();
  native_voice_glue::trust_media_room_certificate(native_voice_glue::media_room_setting_from_environment());
  auto context = build_context();
  if (!context) {
    std::fprintf(stderr, "generating the application context failed during creation: %s\n", context.error().c_str());
    return context_failure_exit_code;
  }
  auto shell = build_shell(assemble(*context, std::move(flags)), argc, argv);
  if (!shell) {
    std::fprintf(stderr, "running the application failed: %s\n", shell.error().c_str());
    return 1;
  }
  const int code = (*shell)->run(main_window::handle_run_event);
  // A task that outlived the stop may still reach the shell (a token write waiting for the disk):
  // the shell then stays for the rest of the process instead of going from under it.
  if (!stop_command_runtime(std::chrono::seconds(2))) (void)shell->release();
  return code;
}

}  // namespace quorin::startup
