#include "src/lib/assets/model_asset.h"

#include <atomic>
#include <mutex>

namespace quorin::assets {
namespace {

struct Slot {
  std::once_flag once;
  ModelAssetProvider provider;
  std::atomic<bool> ready{false};
};

Slot& slot() {
  static Slot s;
  return s;
}

}  // namespace

bool set_model_asset_provider(ModelAssetProvider provider) {
  if (!provider) return false;
  bool installed = false;
  Slot& s = slot();
  std::call_once(s.once, [&] {
    s.provider = std::move(provider);
    s.ready.store(true, std::memory_order_release);
    installed = true;
  });
  return installed;
}

bool model_asset_provider_set() { return slot().ready.load(std::memory_order_acquire); }

std::optional<std::vector<std::uint8_t>> model_asset() {
  if (!model_asset_provider_set()) return std::nullopt;
  return slot().provider();
}

ModelAssetProvider store_model_provider(const Store& store) {
  return [store] { return get(store, model_asset_path); };
}

}  // namespace quorin::assets
