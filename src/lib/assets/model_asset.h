#pragma once
// The process-wide source of the noise-suppression model: set once during set-up, read afterwards
// from any thread without a lock.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "src/lib/assets/store.h"

namespace quorin::assets {

inline constexpr std::string_view model_asset_path = "/df/model.dfmodel";

using ModelAssetProvider = std::function<std::optional<std::vector<std::uint8_t>>()>;

// Fills the slot; false when it is already set (the new provider is dropped) or `provider` is empty.
bool set_model_asset_provider(ModelAssetProvider provider);

bool model_asset_provider_set();

// What the installed provider returns; none when no provider is set.
std::optional<std::vector<std::uint8_t>> model_asset();

// Reads the model from `store` by its exact key: a missing model is none, never the entry page that
// the request fallbacks would serve. The store's views are copied; the tables they point to must
// live for the process, as the embedded ones do.
ModelAssetProvider store_model_provider(const Store& store);

}  // namespace quorin::assets
