// The process-wide, set-once source of the DeepFilterNet model asset, registered by the
// application shell at start-up over its asset store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace native_dsp {

inline constexpr std::string_view kModelAsset = "/df/model.dfmodel";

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

}  // namespace native_dsp
