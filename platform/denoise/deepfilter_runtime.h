// What the program asks of a DeepFilterNet inference runtime. This build carries none (no inference
// engine or model can be installed here), so loading a model fails on its own and callers keep
// RNNoise; a runtime can be installed into the process-wide slot, as the tests do with theirs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

namespace quorin::denoise {

inline constexpr std::size_t kDeepFilterHop = 480;

struct DeepFilterParams {
  float post_filter_beta = 0.02f;
  float atten_lim_db = 100.0f;
  float min_db_thresh = -10.0f;
  float max_db_erb_thresh = 30.0f;
  float max_db_df_thresh = 20.0f;
  std::string reduce_mask = "mean";
};

// Parameters loaded from a model archive.
class DeepFilterModel {
 public:
  virtual ~DeepFilterModel() = default;
};

struct DeepFilterShape {
  std::size_t channels = 0;
  std::size_t samples = 0;
};

// One channel of the network.
class DeepFilterRuntime {
 public:
  virtual ~DeepFilterRuntime() = default;
  virtual void set_post_filter_beta(float beta) = 0;
  virtual std::size_t hop_size() const = 0;
  virtual std::uint32_t sample_rate() const = 0;
  // One hop in (f32, full scale 1.0) into out; returns the shape it produced.
  virtual std::expected<DeepFilterShape, std::string> process(std::span<const float> in,
                                                              std::span<float, kDeepFilterHop> out) = 0;
  virtual std::expected<void, std::string> reset() = 0;
};

class DeepFilterBackend {
 public:
  virtual ~DeepFilterBackend() = default;
  virtual std::expected<std::unique_ptr<DeepFilterModel>, std::string> load(std::span<const std::uint8_t> archive) = 0;
  virtual std::expected<std::unique_ptr<DeepFilterRuntime>, std::string> create(const DeepFilterModel& model,
                                                                                const DeepFilterParams& params) = 0;
};

// Replaces the process-wide runtime; nullptr removes it.
void install_deepfilter_backend(std::shared_ptr<DeepFilterBackend> backend);
std::shared_ptr<DeepFilterBackend> deepfilter_backend();

}  // namespace quorin::denoise
