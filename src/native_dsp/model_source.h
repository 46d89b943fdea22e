// The DeepFilterNet model asset as the chain reads it: the process-wide, set-once model slot that
// the application shell fills at start-up over its asset store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "src/lib/assets/model_asset.h"

namespace quorin::native_dsp {

inline constexpr std::string_view kModelAsset = quorin::assets::model_asset_path;

class ModelSource {
 public:
  virtual ~ModelSource() = default;
  // The bytes of one asset, or none.
  virtual std::optional<std::vector<std::uint8_t>> asset(std::string_view path) const = 0;
};

// Fills the slot if it is empty; a second source is dropped.
void register_model_source(std::unique_ptr<ModelSource> source);
bool model_source_registered();
// The model's bytes; none while no source is registered or the asset is missing.
std::optional<std::vector<std::uint8_t>> read_model();

}  // namespace quorin::native_dsp
