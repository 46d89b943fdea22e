// The audio-path controls through the binding layer: the probe of the runtime holding the platform
// device, the request it submits, and a capture post-processor that fails once.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/audio_devices/simulated.h"
#include "rtc_binding/peer_connection_factory.h"
#include "rtc_glue/src/audio_processing.h"

namespace {

namespace factory_ops = quorin::rtc_binding::peer_connection_factory;

class CountingProcessor final : public quorin::rtc_binding::CapturePostProcessor {
 public:
  explicit CountingProcessor(int& frames, int& witnesses) : frames_(frames), witnesses_(witnesses) {}
  void observe_witness(const quorin::rtc_binding::ProcessingWitness&) override { ++witnesses_; }
  void process(std::span<float> samples, uint32_t sample_rate) override {
    if (samples.size() != 480 || sample_rate != 48000) throw std::runtime_error("unexpected frame");
    if (++frames_ == 2) throw std::runtime_error("second frame");
  }

 private:
  int& frames_;
  int& witnesses_;
};

TEST(AudioPathControls, TheHoldingRuntimesProbeAndAPostProcessorThatFails) {
  // No living runtime holds the platform device; an earlier one's probe may linger, destroyed,
  // while its request is still the current one.
  if (auto lingering = quorin::rtc_binding::runtime::current_lifetime_probe()) {
    EXPECT_TRUE(quorin::rtc_binding::runtime::probe_destroyed(*lingering));
  }
  EXPECT_EQ(quorin::rtc_binding::runtime::probe_as_ptr(nullptr), nullptr);
  EXPECT_THROW(quorin::rtc_binding::runtime::probe_destroyed(nullptr), quorin::rtc_binding::FatalError);

  auto backend = std::make_shared<quorin::audio_devices::SimulatedBackend>();
  quorin::audio_devices::install_backend(backend);
  auto factory = factory_ops::create_peer_connection_factory(false, false);
  ASSERT_TRUE(factory_ops::acquire_platform_adm(factory));
  const auto probe = quorin::rtc_binding::runtime::current_lifetime_probe();
  ASSERT_TRUE(probe);
  EXPECT_FALSE(quorin::rtc_binding::runtime::probe_destroyed(*probe));
  EXPECT_FALSE(quorin::rtc_binding::runtime::probe_capture_stop_unconfirmed(*probe));
  const uint64_t claimed = quorin::rtc_binding::runtime::probe_audio_processing_id(*probe);
  EXPECT_NE(claimed, 0u);
  const auto token = quorin::rtc_binding::runtime::probe_as_ptr(*probe);
  EXPECT_TRUE(quorin::rtc_binding::audio_track::submit_processing_request(3, 1, token));
  EXPECT_FALSE(quorin::rtc_binding::audio_track::submit_processing_request(8, 2, token));

  // Frames through a module of this runtime reach the processor until it throws.
  int frames = 0;
  int witnesses = 0;
  quorin::rtc_binding::audio_track::set_capture_post_processor(std::make_unique<CountingProcessor>(frames, witnesses));
  auto module = quorin::rtc_glue::build_audio_processing(std::make_shared<quorin::rtc_glue::RenderActivity>(*probe),
                                                         quorin::rtc_glue::AudioPath::process());
  std::vector<int16_t> frame(480, 1000);
  const webrtc::StreamConfig mono(48000, 1);
  for (int i = 0; i < 4; ++i) module->ProcessStream(frame.data(), mono, mono, frame.data());
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(witnesses, 2);
  EXPECT_GE(quorin::rtc_binding::audio_track::audio_path_counters().capture_frames, 4u);
  quorin::rtc_binding::audio_track::clear_capture_post_processor();
  EXPECT_EQ(quorin::rtc_binding::runtime::probe_audio_processing_id(*probe), UINT64_MAX);  // a second module

  factory_ops::release_platform_adm(factory);
  factory = {};
  EXPECT_TRUE(quorin::rtc_binding::runtime::probe_destroyed(*probe));
  quorin::audio_devices::install_backend(nullptr);
}

}  // namespace
