#include "src/native_dsp/deepfilter.h"

#include <spdlog/fmt/fmt.h>

namespace quorin::native_dsp {

void DeepFilterEngine::reset() {
  resamplers.clear();
  if (dirty && runtime && !runtime->reset()) failed = 1;
  dirty = 0;
}

std::expected<std::unique_ptr<DeepFilterEngine>, std::string> build_deepfilter(std::span<const std::uint8_t> model) {
  auto backend = quorin::denoise::deepfilter_backend();
  if (!backend) return std::unexpected(std::string("model: no inference runtime in this build"));
  auto params = backend->load(model);
  if (!params) return std::unexpected(fmt::format("model: {}", params.error()));
  const quorin::denoise::DeepFilterParams settings;
  auto runtime = backend->create(**params, settings);
  if (!runtime) return std::unexpected(fmt::format("init: {}", runtime.error()));
  (*runtime)->set_post_filter_beta(settings.post_filter_beta);
  const auto hop = (*runtime)->hop_size();
  const auto rate = (*runtime)->sample_rate();
  if (hop != quorin::denoise::kDeepFilterHop || rate != 48000) {
    return std::unexpected(fmt::format("unsupported frame {} at {} Hz", hop, rate));
  }
  auto engine = std::make_unique<DeepFilterEngine>();
  if (auto warm = (*runtime)->process(engine->input, engine->output); !warm) {
    return std::unexpected(fmt::format("warm-up: {}", warm.error()));
  }
  engine->runtime = std::move(*runtime);
  engine->output.fill(0.0f);
  return engine;
}

}  // namespace quorin::native_dsp
