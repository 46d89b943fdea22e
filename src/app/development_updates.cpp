#include "src/app/development_updates.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/log.h"
#include "config/shell_config.h"
#include "src/app/stand_in_service.h"
#include "src/toasts/text.h"

namespace quorin::development_updates {

namespace {

constexpr std::size_t kKeyBytes = 4096;

}  // namespace

std::optional<managed_update::DevelopmentUpdates> from_environment() {
  std::error_code no_executable;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", no_executable);
  auto config = config::shell_config();
  if (!config) return std::nullopt;
  if (toasts::app_user_model_id(config->identifier, executable) != toasts::development_id(config->identifier))
    return std::nullopt;
  const char* key_file = std::getenv(std::string(key_variable).c_str());
  if (!key_file || !*key_file) return std::nullopt;
  std::ifstream file(key_file, std::ios::binary);
  std::string key(kKeyBytes + 1, '\0');
  file.read(key.data(), static_cast<std::streamsize>(key.size()));
  key.resize(static_cast<std::size_t>(file.gcount()));
  if (key.empty() || key.size() > kKeyBytes) {
    log::to("app_lib::managed_update")->warn("[обновление] ключ разработки не прочитан: {}", key_file);
    return std::nullopt;
  }
  managed_update::DevelopmentUpdates development{
      std::move(key), {}, std::filesystem::path(key_file).parent_path() / "versions"};
  if (auto origin = stand_in_service::origin_from_environment())
    development.endpoints.push_back(*origin + "/download/latest.json");
  return development;
}

}  // namespace quorin::development_updates
