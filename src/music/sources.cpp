#include "src/music/sources.h"

#include <algorithm>

#include "base/utf8.h"
#include "src/music/bounded_wait.h"
#include "src/music/clean_text.h"

namespace quorin::music {

namespace {

constexpr std::size_t kMaxSessions = 32;
constexpr std::size_t kMaxKeyBytes = 128;
constexpr std::size_t kLabelChars = 128;
constexpr std::size_t kLabelBytes = 512;

bool key_allowed(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyBytes) return false;
  std::string_view rest = key;
  while (!rest.empty()) {
    const auto point = utf8::decode(rest);
    if (!point) return false;
    if (point->value < 0x20 || (point->value >= 0x7F && point->value <= 0x9F)) return false;
    rest.remove_prefix(point->length);
  }
  return true;
}

}  // namespace

std::expected<std::vector<KnownSource>, std::string> list_sources(const Consent& consent,
                                                                  const std::shared_ptr<std::atomic<bool>>& active,
                                                                  const std::shared_ptr<Wake>& wake,
                                                                  media_sessions::Backend& backend, Clock& clock) {
  if (!consent.explicit_consent) return std::unexpected("no_consent");
  if (!consent.authenticated || consent.account_epoch == 0) return std::unexpected("unauthenticated");
  if (consent.hidden) return std::unexpected("hidden");
  auto current = [&] { return active->load(); };
  auto got = wait_operation(backend.request_manager(), wake, clock, clock.now() + std::chrono::seconds(2), current);
  switch (got.end) {
    case WaitEnd::cancelled:
      return std::unexpected("cancelled");
    case WaitEnd::timed_out:
      return std::unexpected("windows_timeout");
    case WaitEnd::failed:
      return std::unexpected("windows_unavailable");
    case WaitEnd::completed:
      break;
  }
  if (!*got.value) return std::unexpected("windows_unavailable");
  auto sessions = (*got.value)->sessions();
  if (!sessions) return std::unexpected("windows_unavailable");
  std::vector<KnownSource> out;
  const std::size_t count = std::min(sessions->size(), kMaxSessions);
  for (std::size_t i = 0; i < count; ++i) {
    if (!current()) return std::unexpected("cancelled");
    auto id = (*sessions)[i]->source_id();
    if (!id) return std::unexpected("windows_unavailable");
    std::string key = to_utf8(*id);
    if (!key_allowed(key) || std::ranges::any_of(out, [&](const KnownSource& s) { return s.key == key; })) continue;
    auto label = clean_text(*id, kLabelChars, kLabelBytes);
    if (!label) continue;
    out.push_back({std::move(key), std::move(*label), std::move(*id)});
  }
  return out;
}

}  // namespace quorin::music
