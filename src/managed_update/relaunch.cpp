#include "src/managed_update/relaunch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "config/shell_config.h"

namespace quorin::managed_update {

void start_installed_version(char** argv, const updater::VersionStore& store, const config::SemVer& running) {
  if (std::getenv(kStartedVariable)) {
    ::unsetenv(kStartedVariable);
    return;
  }
  auto program = updater::program_to_start(store, running);
  if (!program) return;
  const std::string version = program->parent_path().filename().string();
  const std::string path = program->string();
  log::to("app_lib::managed_update")->info("[обновление] запускаю установленную версию {}", version);
  ::setenv(kStartedVariable, version.c_str(), 1);
  argv[0] = const_cast<char*>(path.c_str());
  ::execv(path.c_str(), argv);
  const int error = errno;
  ::unsetenv(kStartedVariable);
  log::to("app_lib::managed_update")
      ->warn("[обновление] версия {} не запустилась и больше не предлагается: {}", version, std::strerror(error));
  updater::mark_bad(store.folder, version);
}

void start_installed_version(char** argv, const std::filesystem::path& folder) {
  auto config = config::shell_config();
  if (!config) return;
  auto running = config::parse_semver(config->version);
  if (!running) return;
  start_installed_version(argv, updater::VersionStore{folder}, *running);
}

}  // namespace quorin::managed_update
