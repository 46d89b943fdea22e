// A small DeepFilterNet runtime for tests. Its "archive" is a line of text:
//   dfmodel hop=480 rate=48000 gain=0.5 fail=<init|warm-up|process|reset|nan|stereo>
// and it multiplies each hop by the gain, failing where told to.
#pragma once

#include <atomic>
#include <memory>
#include <sstream>
#include <string>

#include "platform/denoise/deepfilter_runtime.h"

namespace quorin_test {

struct TestDeepFilterModel : quorin::denoise::DeepFilterModel {
  std::size_t hop = 480;
  std::uint32_t rate = 48000;
  float gain = 0.5f;
  std::string fail;
};

struct TestDeepFilterRuntime : quorin::denoise::DeepFilterRuntime {
  TestDeepFilterModel model;
  float beta = 0;
  int calls = 0;
  std::atomic<int>* resets;

  TestDeepFilterRuntime(TestDeepFilterModel m, std::atomic<int>* reset_count)
      : model(std::move(m)), resets(reset_count) {}
  void set_post_filter_beta(float b) override { beta = b; }
  std::size_t hop_size() const override { return model.hop; }
  std::uint32_t sample_rate() const override { return model.rate; }
  std::expected<quorin::denoise::DeepFilterShape, std::string> process(
      std::span<const float> in, std::span<float, quorin::denoise::kDeepFilterHop> out) override {
    const bool warm_up = calls++ == 0;
    if (model.fail == "warm-up" && warm_up) return std::unexpected(std::string("tensor shape"));
    if (!warm_up && model.fail == "process") return std::unexpected(std::string("inference failed"));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = in[i] * model.gain;
    if (!warm_up && model.fail == "nan") out[7] = std::numeric_limits<float>::quiet_NaN();
    if (!warm_up && model.fail == "stereo") return quorin::denoise::DeepFilterShape{2, 240};
    return quorin::denoise::DeepFilterShape{1, 480};
  }
  std::expected<void, std::string> reset() override {
    ++*resets;
    if (model.fail == "reset") return std::unexpected(std::string("reset failed"));
    return {};
  }
};

struct TestDeepFilterBackend : quorin::denoise::DeepFilterBackend {
  std::atomic<int> resets{0};
  float last_beta = 0;

  std::expected<std::unique_ptr<quorin::denoise::DeepFilterModel>, std::string> load(
      std::span<const std::uint8_t> archive) override {
    std::istringstream in(std::string(archive.begin(), archive.end()));
    std::string word;
    if (!(in >> word) || word != "dfmodel") return std::unexpected(std::string("not a model archive"));
    auto model = std::make_unique<TestDeepFilterModel>();
    while (in >> word) {
      const auto eq = word.find('=');
      const auto key = word.substr(0, eq), value = word.substr(eq + 1);
      if (key == "hop") model->hop = std::stoul(value);
      if (key == "rate") model->rate = static_cast<std::uint32_t>(std::stoul(value));
      if (key == "gain") model->gain = std::stof(value);
      if (key == "fail") model->fail = value;
    }
    return model;
  }
  std::expected<std::unique_ptr<quorin::denoise::DeepFilterRuntime>, std::string> create(
      const quorin::denoise::DeepFilterModel& model, const quorin::denoise::DeepFilterParams& params) override {
    const auto& m = static_cast<const TestDeepFilterModel&>(model);
    if (m.fail == "init") return std::unexpected(std::string("no session"));
    last_beta = params.post_filter_beta;
    return std::make_unique<TestDeepFilterRuntime>(m, &resets);
  }
};

inline std::vector<std::uint8_t> model_archive(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace quorin_test
