#include "src/native_dsp/model_source.h"

namespace quorin::native_dsp {

void register_model_source(std::unique_ptr<ModelSource> source) {
  if (!source) return;
  std::shared_ptr<ModelSource> shared = std::move(source);
  quorin::assets::set_model_asset_provider([shared] { return shared->asset(kModelAsset); });
}

bool model_source_registered() { return quorin::assets::model_asset_provider_set(); }

std::optional<std::vector<std::uint8_t>> read_model() { return quorin::assets::model_asset(); }

}  // namespace quorin::native_dsp
