#pragma once
// The music preview's shared state: at most one preview session at a time.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace quorin::music {

struct PreviewSession {
  std::uint64_t generation = 0;
  std::shared_ptr<std::atomic<bool>> active = std::make_shared<std::atomic<bool>>(true);
};

struct MusicNativeState {
  struct Fields {
    std::uint64_t generation = 0;  // the last generation handed out
    std::optional<PreviewSession> preview;
  };
  std::mutex mutex;
  Fields fields;
};

// Takes the current preview out whatever its generation and tells its worker to end.
inline void end_preview(MusicNativeState& state) {
  std::lock_guard lock(state.mutex);
  if (state.fields.preview) {
    state.fields.preview->active->store(false);
    state.fields.preview.reset();
  }
}

}  // namespace quorin::music
