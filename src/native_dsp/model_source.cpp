#include "src/native_dsp/model_source.h"

#include <atomic>
#include <mutex>

namespace native_dsp {
namespace {

struct Slot {
  std::mutex lock;
  std::unique_ptr<ModelSource> source;
  std::atomic<bool> filled{false};
};

Slot& slot() {
  static Slot s;
  return s;
}

}  // namespace

void register_model_source(std::unique_ptr<ModelSource> source) {
  Slot& s = slot();
  std::lock_guard guard(s.lock);
  if (s.source || !source) return;
  s.source = std::move(source);
  s.filled.store(true, std::memory_order_release);
}

bool model_source_registered() { return slot().filled.load(std::memory_order_acquire); }

std::optional<std::vector<std::uint8_t>> read_model() {
  Slot& s = slot();
  if (!model_source_registered()) return std::nullopt;
  // Set once and never replaced, so the source outlives every reader.
  return s.source->asset(kModelAsset);
}

}  // namespace native_dsp
