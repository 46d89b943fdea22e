#include "src/lib/login/public_documents.h"

#include <array>
#include <string>

#include "config/hosts.h"

namespace quorin {

namespace {

constexpr std::size_t document_limit = 4096;
constexpr std::array<std::string_view, 4> document_paths{"community-guidelines", "privacy", "pricing", "terms"};

}  // namespace

bool is_public_document_url(std::string_view text) {
  if (text.size() > document_limit) return false;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F || c == '\\') return false;
  }
  std::string_view rest;
  bool matched = false;
  for (auto host : {config::hosts::web_host, config::hosts::cdn_host, config::hosts::second_web_host}) {
    std::string prefix = "https://" + std::string(host) + "/";
    if (text.starts_with(prefix)) {
      rest = text.substr(prefix.size());
      matched = true;
      break;
    }
  }
  if (!matched) return false;
  auto path = rest.substr(0, rest.find_first_of("?#"));
  while (path.ends_with('/')) path.remove_suffix(1);
  for (auto allowed : document_paths) {
    if (path == allowed) return true;
  }
  return false;
}

}  // namespace quorin
