#include "src/lib/assets/resolver.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "base/utf8.h"

namespace quorin::assets {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f") - first + 1);
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 28> content_types{{
    {"html", "text/html"},       {"htm", "text/html"},
    {"js", "text/javascript"},   {"mjs", "text/javascript"},
    {"css", "text/css"},         {"json", "application/json"},
    {"map", "application/json"}, {"webmanifest", "application/manifest+json"},
    {"txt", "text/plain"},       {"xml", "application/xml"},
    {"svg", "image/svg+xml"},    {"png", "image/png"},
    {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},        {"webp", "image/webp"},
    {"avif", "image/avif"},      {"ico", "image/x-icon"},
    {"woff", "font/woff"},       {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},         {"otf", "font/otf"},
    {"wav", "audio/wav"},        {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},        {"webm", "video/webm"},
    {"mp4", "video/mp4"},        {"wasm", "application/wasm"},
}};

}  // namespace

std::string percent_decode_lossy(std::string_view text) { return utf8::lossy(percent_decode(text)); }

std::string request_key(std::string_view url_path) {
  if (url_path.ends_with('/')) url_path.remove_suffix(1);
  std::string path = percent_decode_lossy(url_path);
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";
  return "/" + path;
}

std::string_view content_type(std::string_view key) {
  const auto slash = key.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string extension = lower(name.substr(dot + 1));
    for (const auto& [ext, type] : content_types) {
      if (ext == extension) return type;
    }
  }
  return "application/octet-stream";
}

std::string page_policy(std::string_view base_policy, std::span<const std::string_view> hashes) {
  std::string out;
  bool extended = false;
  std::size_t start = 0;
  while (start <= base_policy.size()) {
    auto end = base_policy.find(';', start);
    if (end == std::string_view::npos) end = base_policy.size();
    const std::string_view directive = trim(base_policy.substr(start, end - start));
    start = end + 1;
    if (directive.empty()) continue;
    if (!out.empty()) out += "; ";
    out += directive;
    const std::string_view name = directive.substr(0, directive.find_first_of(" \t\r\n\f"));
    if (!extended && lower(name) == "script-src") {
      for (std::string_view hash : hashes) {
        out += ' ';
        out += hash;
      }
      extended = true;
    }
  }
  return extended ? out : std::string(base_policy);
}

std::optional<shell::AssetResponse> resolve(const Store& store, std::string_view url_path,
                                            std::string_view base_policy) {
  const std::string key = request_key(url_path);
  std::string served = key;
  const Asset* asset = find(store.assets, served);
  for (const std::string& candidate : {key + ".html", key + "/index.html"}) {
    if (asset != nullptr) break;
    served = candidate;
    asset = find(store.assets, served);
  }
  if (asset == nullptr) {
    spdlog::debug("ресурс {} не найден, отдаю /index.html", key);
    served = "/index.html";
    asset = find(store.assets, served);
  }
  if (asset == nullptr) return std::nullopt;
  auto body = get(store, served);
  if (!body) {
    spdlog::error("ресурс {} повреждён", served);
    return std::nullopt;
  }
  shell::AssetResponse response{std::move(*body), std::string(content_type(served)), std::nullopt};
  if (served.ends_with(".html")) {
    response.content_security_policy = page_policy(base_policy, csp_hashes(store, served));
  }
  return response;
}

}  // namespace quorin::assets
