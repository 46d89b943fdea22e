#include "config/updater_settings.h"

#include <string>
#include <vector>

#include <openssl/evp.h>

#include "config/hosts.h"

namespace quorin::config {
namespace {

std::string base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string first_label(std::string_view host) { return std::string(host.substr(0, host.find('.'))); }

}  // namespace

nlohmann::ordered_json updater_settings() {
  std::string primary = "https://" + std::string(hosts::web_host) + "/download/latest.json";
  std::string secondary = "https://" + std::string(hosts::second_web_host) + "/download/latest-" +
                          first_label(hosts::second_web_host) + ".json";
  nlohmann::ordered_json settings;
  settings["endpoints"] = nlohmann::ordered_json::array({primary, secondary});
  settings["pubkey"] = base64(updater_public_key_text);
  return settings;
}

}  // namespace quorin::config
