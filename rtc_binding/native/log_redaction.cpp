#include "rtc_binding/native/log_redaction.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string_view>

#include "rtc_binding/native/peer_connection.h"

namespace rtc_binding::native {
namespace {

std::shared_mutex& secrets_lock() {
  static std::shared_mutex lock;
  return lock;
}
std::set<std::string>& secrets() {
  static std::set<std::string> known;
  return known;
}
std::deque<std::string>& ice_passwords() {
  static std::deque<std::string> recent;
  return recent;
}
constexpr size_t kKeptIcePasswords = 64;

void replace_all(std::string& line, const std::string& secret) {
  for (size_t at = line.find(secret); at != std::string::npos;
       at = line.find(secret, at + std::string_view(kCredentialRedacted).size())) {
    line.replace(at, secret.size(), kCredentialRedacted);
  }
}

// "ice-pwd:VALUE", "pwd: VALUE" and the like: the value runs to the next blank or quote.
void redact_ice_passwords(std::string& line) {
  for (const std::string_view key : {"pwd", "Pwd"}) {
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
      size_t value = at + key.size();
      while (value < line.size() && (line[value] == ':' || line[value] == '=' ||
                                     line[value] == ' ' || line[value] == '"')) {
        ++value;
      }
      size_t end = value;
      while (end < line.size() && line[end] != ' ' && line[end] != '\r' && line[end] != '\n' &&
             line[end] != '"' && line[end] != ',' && line[end] != ';') {
        ++end;
      }
      if (end > value) line.replace(value, end - value, kCredentialRedacted);
    }
  }
}

}  // namespace

void remember_credentials(const std::vector<IceServer>& servers) {
  std::unique_lock lock(secrets_lock());
  for (const auto& server : servers) {
    if (!server.username.empty()) secrets().insert(server.username);
    if (!server.password.empty()) secrets().insert(server.password);
  }
}

void remember_ice_passwords(std::string_view sdp) {
  constexpr std::string_view key = "a=ice-pwd:";
  std::unique_lock lock(secrets_lock());
  for (size_t at = sdp.find(key); at != std::string_view::npos; at = sdp.find(key, at + 1)) {
    const size_t value = at + key.size();
    const size_t end = sdp.find_first_of("\r\n", value);
    std::string password(sdp.substr(value, end == std::string_view::npos ? end : end - value));
    if (password.empty() ||
        std::find(ice_passwords().begin(), ice_passwords().end(), password) != ice_passwords().end()) {
      continue;
    }
    ice_passwords().push_back(std::move(password));
    if (ice_passwords().size() > kKeptIcePasswords) ice_passwords().pop_front();
  }
}

std::string redact_credentials(std::string line) {
  {
    std::shared_lock lock(secrets_lock());
    // Longest first, so a secret that contains another is replaced whole.
    std::vector<const std::string*> ordered;
    for (const auto& secret : secrets()) ordered.push_back(&secret);
    for (const auto& secret : ice_passwords()) ordered.push_back(&secret);
    std::sort(ordered.begin(), ordered.end(),
              [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
    for (const auto* secret : ordered) replace_all(line, *secret);
  }
  redact_ice_passwords(line);
  return line;
}

}  // namespace rtc_binding::native
