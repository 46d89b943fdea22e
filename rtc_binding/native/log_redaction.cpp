#include "rtc_binding/native/log_redaction.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string_view>

#include "rtc_binding/native/peer_connection.h"

namespace quorin::rtc_binding::native {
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

// Keys of secrets, matched in any letter case.
constexpr std::string_view kSecretKeys[] = {"pwd", "password", "credential"};

size_t skip_blanks(std::string_view line, size_t at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at;
}

// A quote at `at`, escaped or not ("\"", "\\\"", "'").
struct Quote {
  char mark = 0;  // none: no quote at `at`
  bool escaped = false;
  size_t end = 0;
};

Quote quote_at(std::string_view line, size_t at) {
  size_t mark = at;
  while (mark < line.size() && line[mark] == '\\') ++mark;
  if (mark >= line.size() || (line[mark] != '"' && line[mark] != '\'')) return {};
  return {line[mark], mark > at, mark + 1};
}

struct Value {
  size_t start = std::string_view::npos;  // npos: no value follows the key
  Quote quote;
};

// Between key and value: the key's closing quote, blanks, one ':' or '=', blanks, an opening quote.
Value value_after(std::string_view line, size_t after_key) {
  size_t at = after_key;
  if (auto closing = quote_at(line, at); closing.mark) at = closing.end;
  at = skip_blanks(line, at);
  if (at >= line.size() || (line[at] != ':' && line[at] != '=')) return {};
  at = skip_blanks(line, at + 1);
  Quote opening = quote_at(line, at);
  return {opening.mark ? opening.end : at, opening};
}

// A quoted value runs to its closing quote (escaped like the opening one); a bare value to the
// next blank, quote, backslash, comma, semicolon or ampersand. Neither crosses a line break.
size_t value_end(std::string_view line, const Value& value) {
  size_t at = value.start;
  while (at < line.size() && line[at] != '\r' && line[at] != '\n') {
    const char c = line[at];
    if (!value.quote.mark) {
      if (std::string_view(" \t\"'\\,;&").find(c) != std::string_view::npos) break;
      ++at;
    } else if (c == value.quote.mark) {
      break;
    } else if (c == '\\') {
      size_t run = at;
      while (run < line.size() && line[run] == '\\') ++run;
      if (run < line.size() && line[run] == value.quote.mark) {
        if (value.quote.escaped || (run - at) % 2 == 0) return value.quote.escaped ? at : run;
        at = run + 1;  // an escaped quote inside the value
      } else {
        at = run;
      }
    } else {
      ++at;
    }
  }
  return at;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Secrets found by their key, for values never seen: "a=ICE-PWD:V", "pwd: V", "password=V",
// "\"credential\": \"V\"" and escaped JSON (\"pwd\":\"V\").
void redact_keyed_secrets(std::string& line) {
  const std::string_view redacted = kCredentialRedacted;
  std::string lower = line;
  std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
  for (const std::string_view key : kSecretKeys) {
    for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
      const Value value = value_after(line, at + key.size());
      if (value.start == std::string::npos || std::string_view(line).substr(value.start).starts_with(redacted)) {
        continue;
      }
      const size_t end = value_end(line, value);
      if (end == value.start) continue;
      line.replace(value.start, end - value.start, redacted);
      lower.replace(value.start, end - value.start, redacted);
      at = value.start + redacted.size() - 1;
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
  redact_keyed_secrets(line);
  return line;
}

}  // namespace quorin::rtc_binding::native
