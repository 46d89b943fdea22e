#include "src/native_voice/glue/checks.h"

#include <algorithm>

#include "config/url.h"
#include "records/native_voice_args.h"
#include "src/lib/windows/local_origin.h"
#include "src/native_voice/session_senders.h"

namespace quorin::native_voice_glue {

namespace {

const config::Url& local_build() {
  static const config::Url url = *config::parse_url(local_build_address);
  return url;
}

bool token_part(std::string_view part) {
  return !part.empty() && std::ranges::all_of(part, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '=';
  });
}

}  // namespace

std::expected<void, std::string> check_page(const shell::App& app, std::string_view label) {
  auto address = app.page_url(label);
  if (!address) return std::unexpected(window_address_prefix + address.error());
  auto url = config::parse_url(*address);
  const auto& own = local_build();
  if (!url || url->scheme != own.scheme || url->host != own.host || url->port != own.port || !url->username.empty() ||
      !url->password.empty()) {
    return std::unexpected(not_own_page);
  }
  return {};
}

std::expected<void, std::string> check_caller(const shell::App& app, std::string_view label) {
  if (label != "main") return std::unexpected(not_this_window);
  return check_page(app, label);
}

std::expected<std::shared_ptr<native_voice::SessionHandle>, std::string> current_session(
    голос_натив::Slot& slot, std::optional<std::uint64_t> session) {
  std::lock_guard guard(slot.lock);
  if (std::holds_alternative<голос_натив::Empty>(slot.state)) return nullptr;
  if (std::holds_alternative<голос_натив::Starting>(slot.state)) {
    if (session) return std::unexpected(session_changed);
    return nullptr;
  }
  auto& running = std::get<голос_натив::Running>(slot.state);
  if (session && *session != running.session) return std::unexpected(session_changed);
  return native_voice::shared_state(*running.handle);
}

std::expected<голос_натив::Running*, std::string> session_rule(голос_натив::SlotState& state,
                                                               std::optional<std::uint64_t> session) {
  if (std::holds_alternative<голос_натив::Empty>(state)) return std::unexpected(no_session);
  if (std::holds_alternative<голос_натив::Starting>(state)) {
    return std::unexpected(session ? session_changed : no_session);
  }
  auto& running = std::get<голос_натив::Running>(state);
  if (session && *session != running.session) return std::unexpected(session_changed);
  return &running;
}

std::string closed_reason(std::string_view reason) {
  return std::string(native_voice::closed_prefix) + std::string(reason);
}

bool room_address_allowed(std::string_view url, const std::vector<std::string>& hosts) {
  if (url.size() > records::kMaxStartUrlBytes) return false;
  auto parsed = config::parse_url(url);
  if (!parsed || parsed->scheme != "wss" || !parsed->host || !parsed->username.empty() || !parsed->password.empty() ||
      parsed->query || parsed->fragment) {
    return false;
  }
  const auto entry = parsed->port ? *parsed->host + ":" + std::to_string(*parsed->port) : *parsed->host;
  return config::is_ascii_host(*parsed) && std::ranges::find(hosts, entry) != hosts.end();
}

bool token_shaped(std::string_view token) {
  if (token.size() > records::kMaxStartTokenBytes) return false;
  int parts = 0;
  for (std::size_t start = 0;;) {
    const auto dot = token.find('.', start);
    if (!token_part(token.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 3;
}

}  // namespace quorin::native_voice_glue
