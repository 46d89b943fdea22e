#include "src/net_probe/commands.h"

#include <exception>
#include <memory>

#include "config/shell_config.h"
#include "src/lib/commands/command_runtime.h"
#include "src/lib/commands/reply.h"
#include "src/net_probe/probe.h"
#include "src/net_probe/throttle.h"

namespace quorin::net_probe {

namespace {

void diagnose(shell::Invocation& call, const Environment& environment, DiagnosisThrottle& throttle) {
  const auto& responder = call.responder;
  auto window = commands::calling_window(call);
  if (!window) return (void)responder.reject(window.error());
  if (*window != "main" && *window != "offline") return (void)responder.reject("не для этого окна");
  if (!throttle.admit(environment.now())) return (void)responder.reject("слишком часто");
  auto job = [responder, probe = environment.probe, version = environment.version] {
    try {
      responder.resolve(shell::Json::parse(probe(version).serialize()));
    } catch (const std::exception& error) {
      responder.reject(error.what());
    } catch (...) {
      responder.reject("проверка связи не выполнена");
    }
  };
  if (!command_runtime().spawn_blocking(std::move(job))) responder.reject("проверка связи не запущена");
}

}  // namespace

Environment program_environment() {
  auto config = config::shell_config();
  return {.probe = [](const std::string& version) { return run_probe(version); },
          .now = [] { return std::chrono::steady_clock::now(); },
          .version = config ? config->version : std::string()};
}

void register_commands(commands::Registry& registry, Environment environment) {
  auto throttle = std::make_shared<DiagnosisThrottle>();
  registry.add("diagnose", [environment = std::move(environment), throttle](shell::Invocation& call) {
    diagnose(call, environment, *throttle);
  });
}

}  // namespace quorin::net_probe
