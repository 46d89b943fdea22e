#include "src/managed_update/commands.h"

#include <condition_variable>

#include "base/log.h"
#include "src/lib/commands/command_runtime.h"
#include "src/lib/commands/reply.h"
#include "src/managed_update/download.h"
#include "src/managed_update/status.h"

namespace quorin::managed_update {

namespace {

using commands::Outcome;
using records::UpdatePhase;
using shell::Json;

constexpr const char* kOriginalLost = "managed-update-original-lost";
constexpr const char* kBusy = "managed-update-busy";
constexpr const char* kCheckFailed = "managed-update-check-failed";
constexpr const char* kNotReady = "managed-update-not-ready";
constexpr const char* kInstallUnknown = "managed-update-install-unknown";

void warn(const std::string& line) { log::to("app_lib::managed_update")->warn("[обновление] {}", line); }

constexpr const char* kNoState = "managed-update-state-missing";

std::shared_ptr<ManagedUpdateState> state_of(const shell::Invocation& call) {
  return call.app->state().try_get<ManagedUpdateState>();
}

bool same_update(const std::optional<updater::Update>& a, const std::optional<updater::Update>& b) {
  if (!a || !b) return !a && !b;
  return a->version == b->version && a->download_url == b->download_url && a->signature == b->signature;
}

// The network and installer work runs on the blocking pool, so the command tasks never wait on it.
template <class Body>
void on_blocking_pool(shell::Invocation& call, Body body) {
  auto responder = call.responder;
  auto job = [call = std::move(call), body = std::move(body)]() mutable {
    Outcome outcome = records::fail("managed-update-worker");
    try {
      outcome = body(call);
    } catch (const std::exception& failure) {
      warn(std::string("команда упала: ") + failure.what());
    }
    commands::answer(call.responder, std::move(outcome));
  };
  if (!command_runtime().spawn_blocking(std::move(job))) responder.reject("managed-update-worker");
}

Outcome check(shell::Invocation& call, const Environment& env) {
  if (auto allowed = check_origin(call, env.own_page); !allowed) return records::fail(allowed.error());
  auto state = state_of(call);
  if (!state) return records::fail(kNoState);
  {
    std::lock_guard lock(state->mutex);
    auto& fields = state->fields;
    if (records::is_busy(fields.phase) || fields.checking) return status_json(fields);
    fields.checking = true;
  }
  // Whatever happens in the check, the flag comes down again, or every later check would answer at once.
  std::expected<std::optional<updater::Update>, std::string> found = std::unexpected("no updater");
  try {
    if (auto component = env.build(kCheckLimit); !component)
      found = std::unexpected(component.error());
    else
      found = (*component)->check();
  } catch (const std::exception& failure) {
    found = std::unexpected(failure.what());
  }

  std::lock_guard lock(state->mutex);
  auto& fields = state->fields;
  fields.checking = false;
  if (!found) {
    warn("проверка не удалась: " + found.error());
    if (fields.update) return status_json(fields);
    return records::fail(kCheckFailed);
  }
  if (!records::is_busy(fields.phase) && !same_update(fields.update, *found)) {
    fields.package.reset();
    fields.update = std::move(*found);
    fields.phase = UpdatePhase::idle;
    fields.downloaded_bytes = 0;
    fields.total_bytes.reset();
    fields.too_large = false;
    ++fields.generation;
    emit_state(*call.app, fields);
  }
  return status_json(fields);
}

Outcome download(shell::Invocation& call, const Environment& env) {
  if (auto allowed = check_origin(call, env.own_page); !allowed) return records::fail(allowed.error());
  auto args = commands::arguments(call);
  auto generation = args.u64("generation");
  if (!generation) return records::fail(generation.error());
  auto channel = commands::page_channel(call, "onEvent");
  if (!channel) return records::fail(channel.error());

  auto state = state_of(call);
  if (!state) return records::fail(kNoState);
  DownloadRun run{*call.app, state, std::make_shared<CancelHandle>(), *channel, *env.clock};
  updater::Update update;
  {
    std::lock_guard lock(state->mutex);
    auto& fields = state->fields;
    if (fields.generation != *generation || !fields.update) return records::fail(kOriginalLost);
    if (fields.phase == UpdatePhase::ready) return Json(nullptr);
    if (records::is_busy(fields.phase) || fields.checking) return records::fail(kBusy);
    fields.phase = UpdatePhase::downloading;
    fields.downloaded_bytes = 0;
    fields.total_bytes.reset();
    fields.too_large = false;
    fields.pending_progress = 0;
    fields.progress_sent = false;
    fields.last_progress = env.clock->now();
    fields.cancel = run.cancel;
    emit_state(*call.app, fields);
    update = *fields.update;
  }

  // Whatever happens in the download, it settles, or the phase would stay "downloading" for good.
  std::expected<updater::Package, std::string> result = std::unexpected(kDownloadFailed);
  try {
    if (auto component = env.build(kCheckLimit); !component)
      warn("загрузчик не собран: " + component.error());
    else
      result = download_update(run, **component, update);
  } catch (const std::exception& failure) {
    warn(std::string("загрузка упала: ") + failure.what());
  }
  if (!result) warn("загрузка не удалась: " + result.error());

  std::lock_guard lock(state->mutex);
  auto settled = finish_download(run, state->fields, std::move(result));
  emit_state(*call.app, state->fields);
  if (!settled) return records::fail(settled.error());
  return Json(nullptr);
}

// The installer step's outcome, or none when it has not ended by the deadline.
struct InstallWait {
  std::mutex mutex;
  std::condition_variable ended;
  std::optional<std::expected<void, std::string>> outcome;
  bool late = false;
};

std::expected<void, std::string> run_installer(const Environment& env, updater::Update update,
                                               updater::Package package) {
  auto component = env.build(kCheckLimit);
  if (!component) return std::unexpected(component.error());
  auto wait = std::make_shared<InstallWait>();
  std::shared_ptr<updater::Updater> installer = std::move(*component);
  auto job = [wait, installer, update = std::move(update), package = std::move(package)] {
    std::expected<void, std::string> outcome = std::unexpected("installer failed");
    try {
      outcome = installer->install(update, package);
    } catch (const std::exception& failure) {
      outcome = std::unexpected(failure.what());
    }
    std::lock_guard lock(wait->mutex);
    wait->outcome = std::move(outcome);
    wait->ended.notify_all();
  };
  if (!command_runtime().spawn_blocking(std::move(job))) return std::unexpected("no installer thread");
  auto deadline = env.clock->alarm(env.clock->now() + kInstallLimit, [wait] {
    std::lock_guard lock(wait->mutex);
    wait->late = true;
    wait->ended.notify_all();
  });
  std::unique_lock lock(wait->mutex);
  wait->ended.wait(lock, [&] { return wait->outcome.has_value() || wait->late; });
  if (!wait->outcome) return std::unexpected("installer step passed its deadline");
  return *wait->outcome;
}

Outcome install(shell::Invocation& call, const Environment& env) {
  if (auto allowed = check_origin(call, env.own_page); !allowed) return records::fail(allowed.error());
  auto generation = commands::arguments(call).u64("generation");
  if (!generation) return records::fail(generation.error());
  auto state = state_of(call);
  if (!state) return records::fail(kNoState);
  updater::Update update;
  updater::Package package;
  {
    std::lock_guard lock(state->mutex);
    auto& fields = state->fields;
    if (fields.generation != *generation || !fields.update) return records::fail(kOriginalLost);
    if (fields.phase != UpdatePhase::ready || !fields.package) return records::fail(kNotReady);
    package = std::move(*fields.package);
    fields.package.reset();
    fields.phase = UpdatePhase::installing;
    emit_state(*call.app, fields);
    update = *fields.update;
  }
  std::expected<void, std::string> installed = std::unexpected("installer failed");
  try {
    installed = run_installer(env, std::move(update), std::move(package));
  } catch (const std::exception& failure) {
    installed = std::unexpected(failure.what());
  }
  if (!installed) warn("установка не подтверждена: " + installed.error());
  std::lock_guard lock(state->mutex);
  state->fields.phase = installed ? UpdatePhase::installed : UpdatePhase::install_unknown;
  emit_state(*call.app, state->fields);
  if (!installed) return records::fail(kInstallUnknown);
  return Json(nullptr);
}

Outcome status(const shell::Invocation& call, const Environment& env) {
  if (auto allowed = check_origin(call, env.own_page); !allowed) return records::fail(allowed.error());
  auto state = state_of(call);
  if (!state) return records::fail(kNoState);
  std::lock_guard lock(state->mutex);
  return status_json(state->fields);
}

Outcome background_status(const shell::Invocation& call, const Environment& env) {
  if (auto allowed = check_origin(call, env.own_page); !allowed) return records::fail(allowed.error());
  auto state = state_of(call);
  if (!state) return records::fail(kNoState);
  std::lock_guard lock(state->mutex);
  const records::UpdateStateEvent event{state->fields.sequence, status_snapshot(state->fields)};
  return Json::parse(event.serialize());
}

Outcome background_supported(const shell::Invocation& call, const Environment& env) {
  if (auto allowed = check_origin(call, env.own_page); !allowed) return records::fail(allowed.error());
  return Json(true);
}

Outcome cancel(const shell::Invocation& call, const Environment& env) {
  if (auto allowed = check_origin(call, env.own_page); !allowed) return records::fail(allowed.error());
  auto generation = commands::arguments(call).u64("generation");
  if (!generation) return records::fail(generation.error());
  auto state = state_of(call);
  if (!state) return records::fail(kNoState);
  std::shared_ptr<CancelHandle> running;
  {
    std::lock_guard lock(state->mutex);
    if (state->fields.generation != *generation || !state->fields.update) return records::fail(kOriginalLost);
    running = state->fields.cancel;
  }
  if (running) request_cancel(*running);
  return Json(nullptr);
}

}  // namespace

void register_commands(commands::Registry& registry, Environment environment) {
  auto env = std::make_shared<const Environment>(std::move(environment));
  auto at_once = [env](Outcome (*body)(const shell::Invocation&, const Environment&)) {
    return [env, body](shell::Invocation& call) { commands::answer(call.responder, body(call, *env)); };
  };
  auto blocking = [env](Outcome (*body)(shell::Invocation&, const Environment&)) {
    return [env, body](shell::Invocation& call) {
      on_blocking_pool(call, [env, body](shell::Invocation& moved) { return body(moved, *env); });
    };
  };
  registry.add("managed_update_status", at_once(status));
  registry.add("managed_update_background_status", at_once(background_status));
  registry.add("managed_update_background_supported", at_once(background_supported));
  registry.add("managed_update_cancel", at_once(cancel));
  registry.add("managed_update_check", blocking(check));
  registry.add("managed_update_download", blocking(download));
  registry.add("managed_update_install", blocking(install));
}

}  // namespace quorin::managed_update
