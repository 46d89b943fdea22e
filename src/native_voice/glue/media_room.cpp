#include "src/native_voice/glue/media_room.h"

#include <cstdlib>

#include "config/hosts.h"

namespace quorin::native_voice_glue {

namespace {

std::optional<std::string_view> environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

std::vector<std::string> default_media_hosts() {
  namespace hosts = config::hosts;
  return {std::string(hosts::media_host_1),     std::string(hosts::media_host_2),
          std::string(hosts::media_host_msk_1), std::string(hosts::media_host_msk_2),
          std::string(hosts::media_host_fi_1),  std::string(hosts::media_host_fi_2)};
}

MediaRoomSetting media_room_setting(std::optional<std::string_view> hosts, std::optional<std::string_view> ca_file) {
  MediaRoomSetting setting;
  if (hosts) {
    for (std::size_t start = 0; start <= hosts->size();) {
      auto comma = hosts->find(',', start);
      if (comma == std::string_view::npos) comma = hosts->size();
      auto part = hosts->substr(start, comma - start);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
      std::string host(part);
      for (auto& c : host) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      // wss's own port is the one a bare host names.
      if (host.ends_with(":443")) host.resize(host.size() - 4);
      if (!host.empty()) setting.hosts.push_back(std::move(host));
      start = comma + 1;
    }
  }
  if (setting.hosts.empty()) setting.hosts = default_media_hosts();
  if (ca_file && !ca_file->empty()) setting.ca_file = std::string(*ca_file);
  return setting;
}

MediaRoomSetting media_room_setting_from_environment() {
  return media_room_setting(environment(media_hosts_variable), environment(media_ca_variable));
}

void trust_media_room_certificate(const MediaRoomSetting& setting) {
  if (setting.ca_file) ::setenv("SSL_CERT_FILE", setting.ca_file->c_str(), 1);
}

}  // namespace quorin::native_voice_glue
