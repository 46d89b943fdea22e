#pragma once
// Attachment saves: the entry number ties a save to the page that started it. It lives with the
// session, whose token writes and sign-ins move it on; the downloads subsystem reads it.
#include <atomic>
#include <cstdint>

namespace quorin::downloads {

struct DownloadState {
  std::atomic<std::uint64_t> entry{1};
  std::atomic<bool> busy{false};
};

// Moves a non-zero entry number on by one (the largest wraps to 0; 0 stays 0), so that saves of
// the old page refuse to finish.
inline void advance_entry(DownloadState& state) {
  std::uint64_t current = state.entry.load();
  while (current != 0 && !state.entry.compare_exchange_weak(current, current + 1)) {
  }
}

}  // namespace quorin::downloads
