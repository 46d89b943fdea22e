#pragma once
// The players a preview may follow, as the page lists them to choose from.
#include <atomic>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/media_sessions/session.h"
#include "src/music/clock.h"

namespace quorin::music {

// What the user agreed to when the preview began.
struct Consent {
  bool explicit_consent = false;
  bool authenticated = false;
  bool hidden = false;
  std::uint64_t account_epoch = 0;
};

struct KnownSource {
  std::string key;
  std::string label;
  std::u16string identity;  // the player's own name, as the worker compares it
};

// `wake` is signalled when `active` is cleared. Refusals: "no_consent", "unauthenticated", "hidden", "cancelled",
// "windows_timeout", "windows_unavailable" (the page reads the last two as they are).
std::expected<std::vector<KnownSource>, std::string> list_sources(const Consent& consent,
                                                                  const std::shared_ptr<std::atomic<bool>>& active,
                                                                  const std::shared_ptr<Wake>& wake,
                                                                  media_sessions::Backend& backend, Clock& clock);

}  // namespace quorin::music
