// The DeepFilterNet build behind the chain: unavailable without a model source, a "model" fallback
// to RNNoise on a bad archive, builds of older generations dropped, a good build adopted.
#include <gtest/gtest.h>

#include <thread>

#include "tests/native_dsp/chain_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_deepfilter.h"

namespace {

using quorin::native_dsp::DenoiseEngine;
using quorin::native_dsp::EngineEvent;
using quorin::native_dsp::MicChain;
using quorin_test::counters;
using quorin_test::of_kind;
using quorin_test::Rig;

quorin::native_dsp::MicSettings deepfilter_settings() {
  auto s = quorin_test::settings_with(true);
  s.denoise_engine = DenoiseEngine::deepfilter;
  return s;
}

std::vector<EngineEvent> engine_events(MicChain& chain, int polls) {
  std::vector<EngineEvent> out;
  for (int p = 0; p < polls; ++p) {
    for (auto& e : of_kind<EngineEvent>(chain.poll(quorin::native_dsp::Clock::now(), counters()))) out.push_back(e);
  }
  return out;
}

// Runs alone (its own test entry): the model source slot is process-wide and set once.
TEST(NoModelSource, DeepFilterNetIsUnavailableAndNothingIsBuilt) {
  ASSERT_FALSE(quorin::native_dsp::model_source_registered());
  auto chain = MicChain::start(deepfilter_settings(), "");
  EXPECT_EQ(chain->shared()->request.deepfilter_wanted, 0);
  const auto events = engine_events(*chain, 4);
  ASSERT_EQ(events.size(), 1u) << "sent once, then only on change";
  EXPECT_EQ(events[0], (EngineEvent{0, "unavailable"}));
  quorin::native_dsp::deepfilter_build_thread(chain->shared(), chain->shared()->build_generation);
  EXPECT_EQ(chain->shared()->build_error, "model asset missing");
}

class ChainEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    quorin::native_dsp::register_model_source(std::make_unique<quorin_test::SwitchableModel>());
  }
  void SetUp() override { quorin::denoise::install_deepfilter_backend(backend); }
  void TearDown() override {
    quorin::denoise::install_deepfilter_backend(nullptr);
    quorin_test::SwitchableModel::set(std::nullopt);
  }
  static void wait_for_build(MicChain& chain) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard b(chain.shared()->build_lock);
        if (chain.shared()->build_finished) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "build never finished";
  }
  std::shared_ptr<quorin_test::TestDeepFilterBackend> backend = std::make_shared<quorin_test::TestDeepFilterBackend>();
};

// As in the product: the asset store is registered but holds no model.
TEST_F(ChainEngine, AMissingAssetFallsBackWithTheModelReason) {
  quorin::testing::LogCapture log("app_lib::native_dsp");
  Rig rig(MicChain::start(deepfilter_settings(), ""));
  wait_for_build(*rig.chain);
  const auto events = engine_events(*rig.chain, 2);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (EngineEvent{0, "model"}));
  EXPECT_NE(log.all().find("[натив-голос] DeepFilterNet не собрался: model asset missing"), std::string::npos);
  EXPECT_NE(log.all().find("[натив-голос] DeepFilterNet снят, шумодав — RNNoise: model asset missing"),
            std::string::npos);
}

TEST_F(ChainEngine, ABadArchiveFallsBackToRnnoiseWithTheModelReason) {
  quorin_test::SwitchableModel::set("not an archive");
  Rig rig(MicChain::start(deepfilter_settings(), ""));
  EXPECT_EQ(rig.chain->shared()->request.deepfilter_wanted, 1);
  wait_for_build(*rig.chain);
  const auto events = engine_events(*rig.chain, 2);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (EngineEvent{0, "model"}));
  EXPECT_EQ(rig.chain->shared()->request.deepfilter_wanted, 0);
  for (int i = 0; i < 5; ++i) rig.admitted_frame();
  EXPECT_TRUE(rig.chain->applied_status());
  EXPECT_FALSE(rig.chain->shared()->deepfilter_running);
  EXPECT_TRUE(rig.chain->shared()->processing_active);
  EXPECT_TRUE(engine_events(*rig.chain, 4).empty()) << "the chain does not retry on its own";

  // Switching to RNNoise and back forgets the reason and tries again.
  quorin_test::SwitchableModel::set("dfmodel");
  auto s = deepfilter_settings();
  s.denoise_engine = DenoiseEngine::rnnoise;
  rig.chain->apply_settings(s);
  rig.chain->apply_settings(deepfilter_settings());
  EXPECT_EQ(rig.chain->shared()->request.deepfilter_wanted, 1);
}

TEST_F(ChainEngine, AGoodBuildIsAdoptedAndABuildForAnOlderGenerationIsDropped) {
  quorin_test::SwitchableModel::set("dfmodel gain=0.5");
  Rig rig(MicChain::start(deepfilter_settings(), ""));
  const auto first = rig.chain->shared()->build_generation;
  wait_for_build(*rig.chain);
  for (int i = 0; i < 3; ++i) rig.admitted_frame();
  EXPECT_TRUE(rig.chain->shared()->deepfilter_running);
  const auto events = engine_events(*rig.chain, 2);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (EngineEvent{1, nullptr}));

  // A late build for the first generation, after the engine was switched off and on again.
  rig.chain->apply_settings(quorin_test::settings_with(true));
  rig.chain->apply_settings(deepfilter_settings());
  wait_for_build(*rig.chain);
  std::unique_ptr<quorin::native_dsp::DeepFilterEngine> current;
  {
    std::lock_guard b(rig.chain->shared()->build_lock);
    current = std::move(rig.chain->shared()->built_engine);
    rig.chain->shared()->build_error.reset();
  }
  quorin::native_dsp::deepfilter_build_thread(rig.chain->shared(), first);
  std::lock_guard b(rig.chain->shared()->build_lock);
  EXPECT_FALSE(rig.chain->shared()->built_engine);
  EXPECT_FALSE(rig.chain->shared()->build_error);
  EXPECT_NE(rig.chain->shared()->build_generation, first);
}

TEST_F(ChainEngine, AnEngineFailingOnAFrameFallsBackWithTheRuntimeReason) {
  quorin_test::SwitchableModel::set("dfmodel fail=process");
  Rig rig(MicChain::start(deepfilter_settings(), ""));
  wait_for_build(*rig.chain);
  for (int i = 0; i < 3; ++i) rig.admitted_frame();
  const auto events = engine_events(*rig.chain, 2);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (EngineEvent{0, "runtime"}));
}

}  // namespace
