#include "src/downloads/internet_zone/zone_url.h"

#include "config/url.h"

namespace quorin::internet_zone {

std::string zone_source_url(std::optional<std::string_view> value) {
  if (!value || value->size() > 8192) return std::string(unknown_source);
  auto url = config::parse_url(*value);
  if (!url || (url->scheme != "http" && url->scheme != "https")) return std::string(unknown_source);
  std::string result = config::origin_of(*url) + url->path;
  if (result.size() >= 2084) return std::string(unknown_source);
  return result;
}

}  // namespace quorin::internet_zone
