#include "config/content_security_policy.h"

#include <string_view>
#include <utility>
#include <vector>

#include "config/hosts.h"

namespace quorin::config {
namespace {

std::string https(std::string_view host) { return "https://" + std::string(host); }
std::string wss(std::string_view host) { return "wss://" + std::string(host); }

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

// The service's own hosts that serve images and media to the pages.
std::vector<std::string> service_content_hosts() {
  return {https(hosts::web_host), https(hosts::cdn_host), https(hosts::second_web_host),
          https(hosts::achievements_api_host)};
}

std::vector<std::string> gif_static_hosts() {
  return {https(hosts::gif_static_host_1), https(hosts::gif_static_host_2), https(hosts::gif_static_host_3)};
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& part : parts) {
    for (auto& source : part) out.push_back(std::move(source));
  }
  return out;
}

}  // namespace

std::string content_security_policy() {
  const std::vector<Directive> directives{
      {"default-src", {"'self'"}},
      {"script-src", {"'self'", "'wasm-unsafe-eval'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", joined({{"'self'", "data:", "blob:", "https://*." + std::string(hosts::game_store_image_domain)},
                          gif_static_hosts(),
                          service_content_hosts()})},
      {"font-src", {"'self'", "data:"}},
      // "ipc:" and "http://ipc.localhost" are the two forms of the shell's command channel.
      {"connect-src",
       {"'self'", https(hosts::gif_api_host), "ipc:", "http://ipc.localhost", https(hosts::web_host),
        wss(hosts::web_host), https(hosts::cdn_host), wss(hosts::cdn_host), https(hosts::second_web_host),
        wss(hosts::second_web_host), https(hosts::media_host_1), wss(hosts::media_host_1), https(hosts::media_host_2),
        wss(hosts::media_host_2), https(hosts::achievements_api_host)}},
      {"media-src", joined({{"'self'", "blob:"}, gif_static_hosts(), {"mediastream:"}, service_content_hosts()})},
      {"worker-src", {"'self'", "blob:"}},
      {"frame-ancestors", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"form-action", {"'self'", https(hosts::game_community_host)}},
      {"object-src", {"'none'"}},
  };
  std::string policy;
  for (const Directive& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const auto& source : directive.sources) policy += " " + source;
  }
  return policy;
}

}  // namespace quorin::config
