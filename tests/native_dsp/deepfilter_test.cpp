/*
 * Builds DeepFilter engines over a scripted test backend and runs voice frames through them. The
 * text put into the model archive tells the backend what to do, for instance fail=init or hop=256,
 * so a build or a hop can be broken at a chosen step. build_deepfilter relies on the process-wide
 * backend, which has to be installed before an engine is built. The engine then goes into a
 * VoiceDsp, and its failed and dirty flags show what became of it.
 */
#include "src/native_dsp/deepfilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "src/native_dsp/voice_dsp.h"
#include "tests/support/test_deepfilter.h"

namespace {

using quorin_test::model_archive;
using quorin_test::TestDeepFilterBackend;

class DeepFilter : public testing::Test {
 protected:
  void SetUp() override { quorin::denoise::install_deepfilter_backend(backend); }
  // The installed backend outlives a test, so it is taken out again; otherwise
  // DeepFilterWithoutRuntime would find one if it ran later.
  void TearDown() override { quorin::denoise::install_deepfilter_backend(nullptr); }
  std::shared_ptr<TestDeepFilterBackend> backend = std::make_shared<TestDeepFilterBackend>();
};

TEST(DeepFilterWithoutRuntime, FailsOnTheModelPath) {
  const auto engine = quorin::native_dsp::build_deepfilter(model_archive("dfmodel"));
  ASSERT_FALSE(engine);
  EXPECT_EQ(engine.error(), "model: no inference runtime in this build");
}

TEST_F(DeepFilter, BuildChecksEachStep) {
  struct Case {
    std::string archive, error;
  };
  // Hop and rate are refused independently: 256 fails at the good rate of 48000, and 480 fails at
  // 44100.
  for (const auto& c :
       {Case{"tar.gz of something else", "model: not a model archive"}, Case{"dfmodel fail=init", "init: no session"},
        Case{"dfmodel hop=256 rate=48000", "unsupported frame 256 at 48000 Hz"},
        Case{"dfmodel hop=480 rate=44100", "unsupported frame 480 at 44100 Hz"},
        Case{"dfmodel fail=warm-up", "warm-up: tensor shape"}, Case{"dfmodel", ""}}) {
    const auto engine = quorin::native_dsp::build_deepfilter(model_archive(c.archive));
    EXPECT_EQ(engine ? std::string() : engine.error(), c.error) << c.archive;
    if (engine) {
      EXPECT_EQ((*engine)->failed, 0);
      EXPECT_EQ((*engine)->dirty, 0);
      EXPECT_FLOAT_EQ(static_cast<quorin_test::TestDeepFilterRuntime&>(*(*engine)->runtime).beta, 0.02f);
    }
  }
  EXPECT_FLOAT_EQ(backend->last_beta, 0.02f);
}

TEST_F(DeepFilter, ResetTouchesTheRuntimeOnlyAfterUseAndAFailedResetMarksTheEngine) {
  auto engine = quorin::native_dsp::build_deepfilter(model_archive("dfmodel fail=reset"));
  ASSERT_TRUE(engine);
  (*engine)->reset();
  // A fresh engine has dirty at 0, so reset leaves the runtime alone and the scripted fail=reset
  // cannot show yet.
  EXPECT_EQ(backend->resets, 0);
  EXPECT_EQ((*engine)->failed, 0);
  (*engine)->dirty = 1;
  (*engine)->reset();
  EXPECT_EQ(backend->resets, 1);
  EXPECT_EQ((*engine)->failed, 1);
  // dirty is cleared even though the reset failed, so a further reset does not call the broken
  // runtime again.
  EXPECT_EQ((*engine)->dirty, 0);
}

std::vector<float> tone_frame(std::size_t n, std::uint32_t rate, std::uint64_t& t) {
  std::vector<float> frame(n);
  // t runs on across calls, so the second 48 kHz frame starts at sample 480 and the tone has no
  // jump between frames.
  for (auto& s : frame) s = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 440.0 * double(t++) / rate));
  return frame;
}

// The engine runs on every frame at each rate; a failing, non-finite or wrongly shaped hop latches
// it off and the frame falls to RNNoise.
TEST_F(DeepFilter, FramesUseTheEngineUntilItFails) {
  struct Case {
    std::string archive;
    std::uint32_t rate;
    bool fails;
  };
  for (const auto& c : {Case{"dfmodel", 48000, false}, Case{"dfmodel", 16000, false}, Case{"dfmodel", 8000, false},
                        Case{"dfmodel fail=process", 48000, true}, Case{"dfmodel fail=nan", 32000, true},
                        Case{"dfmodel fail=stereo", 48000, true}}) {
    auto rnnoise = quorin::denoise::RnnoiseState::create();
    ASSERT_TRUE(rnnoise);
    quorin::native_dsp::VoiceDsp dsp(std::make_unique<quorin::denoise::RnnoiseState>(std::move(*rnnoise)));
    auto engine = quorin::native_dsp::build_deepfilter(model_archive(c.archive));
    ASSERT_TRUE(engine);
    dsp.deepfilter = std::move(*engine);
    quorin::native_dsp::FrameParams params;
    params.denoise = 1;
    params.deepfilter_wanted = 1;
    std::uint64_t t = 0;
    for (int f = 0; f < 3; ++f) {
      auto frame = tone_frame(c.rate / 100, c.rate, t);
      const auto result = quorin::native_dsp::process_voice_frame(dsp, frame, c.rate, params);
      EXPECT_EQ(result.deepfilter_used, c.fails ? 0 : 1) << c.archive << " frame " << f;
      // The failure is reported on frame 0 alone; frames 1 and 2 give 0 for both flags because the
      // engine is already latched off.
      EXPECT_EQ(result.deepfilter_failed, c.fails && f == 0 ? 1 : 0) << c.archive << " frame " << f;
      EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](float x) { return std::isfinite(x); }));
    }
    EXPECT_EQ(dsp.deepfilter->dirty, c.fails ? 0 : 1) << "a latched engine is reset once and left alone";
  }
}

}  // namespace
