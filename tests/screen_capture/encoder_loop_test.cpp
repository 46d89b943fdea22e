// The native share's capture: frames of the simulated screen go to the screen encoder only.
#include "platform/h264_encoder/openh264.h"
#include "platform/h264_encoder/scripted.h"
#include "tests/screen_capture/sim_fixture.h"

namespace quorin::screen_capture::sim {
namespace {

namespace se = screen_encoder;

class LockedSink final : public se::ShareSink {
 public:
  void deliver(const se::AccessUnit& unit, std::uint32_t width, std::uint32_t height) override {
    std::lock_guard lock(mutex);
    units.push_back(unit);
    sizes.push_back({width, height});
  }
  Poll poll() override {
    std::lock_guard lock(mutex);
    Poll out = next;
    next.has_rate = false;
    return out;
  }
  void set_keyframe_flag(bool) override {}
  std::uint32_t starting_bitrate() const override { return 1'000'000; }

  std::size_t count() {
    std::lock_guard lock(mutex);
    return units.size();
  }
  bool saw(capture::Size size) {
    std::lock_guard lock(mutex);
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
  }

  std::mutex mutex;
  Poll next;
  std::vector<se::AccessUnit> units;
  std::vector<capture::Size> sizes;
};

class EncoderCapture : public SimCapture {
 protected:
  std::expected<CaptureWorker*, std::string> start_encoding(
      const std::string& id, std::uint32_t max_side, std::uint32_t fps,
      std::shared_ptr<h264::Adapter> adapter = h264::openh264_adapter()) {
    StartRequest request;
    request.source_id = id;
    request.max_side = max_side;
    request.fps = fps;
    request.dead = dead;
    request.encoder = EncoderConfig{sink, std::move(adapter)};
    auto worker = start_capture_thread(platform, std::move(request));
    if (!worker) return std::unexpected(worker.error());
    workers.push_back(std::move(*worker));
    return &workers.back();
  }
  std::shared_ptr<LockedSink> sink = std::make_shared<LockedSink>();
};

TEST_F(EncoderCapture, ScreenFramesBecomeUnitsAtTheFittedSize) {
  sim->add_monitor(1, {1280, 720}, 60);
  auto worker = start_encoding("screen:1", 640, 30);
  ASSERT_TRUE(worker.has_value()) << worker.error();
  ASSERT_TRUE(run_until([&] { return sink->count() >= 20; }, 10s));
  std::lock_guard lock(sink->mutex);
  EXPECT_TRUE(sink->units.front().key);
  for (std::size_t i = 1; i < sink->units.size(); ++i) {
    EXPECT_GT(sink->units[i].timestamp_us, sink->units[i - 1].timestamp_us);
  }
  EXPECT_EQ(sink->sizes.front(), (capture::Size{640, 360}));
  EXPECT_TRUE(messages().empty());  // nothing goes to a page
}

TEST_F(EncoderCapture, AViewerCeilingMovesTheCaptureToASmallerEncoder) {
  sim->add_monitor(1, {1280, 720}, 60);
  auto script = std::make_shared<h264::Script>();
  script->name = "scripted";
  script->delta_bytes = 2'000;  // 480,000 bit/s at 30 frames a second
  sink->next = {true, 500'000, false, true};
  auto worker = start_encoding("screen:1", 1280, 30, h264::scripted_adapter({}, {script}));
  ASSERT_TRUE(worker.has_value()) << worker.error();
  // 1280×720 at 30 costs more than the ceiling; 960×540 at 30 does not.
  ASSERT_TRUE(run_until([&] { return sink->saw({960, 540}); }, 20s));
  EXPECT_TRUE(sink->saw({1280, 720}));
  std::lock_guard lock(sink->mutex);
  for (std::size_t i = 1; i < sink->units.size(); ++i) {
    EXPECT_GT(sink->units[i].timestamp_us, sink->units[i - 1].timestamp_us);
  }
}

TEST_F(EncoderCapture, AResizedWindowIsEncodedAtItsNewSizeWithItsFirstFrame) {
  sim->add_window(7, {1280, 720}, 1, 60);
  auto worker = start_encoding("window:7", 1280, 30);
  ASSERT_TRUE(worker.has_value()) << worker.error();
  ASSERT_TRUE(run_until([&] { return sink->count() >= 5; }, 10s));
  sim->resize(7, {800, 800});
  // Frames of the old size must not be converted at the new one: that refusal holds the old size 30 s.
  EXPECT_TRUE(run_until([&] { return sink->saw({800, 800}); }, 5s));
  EXPECT_FALSE(ended(**worker));
}

TEST_F(EncoderCapture, WithoutNv12ConversionTheCaptureEnds) {
  sim->add_monitor(1, {1280, 720}, 60);
  sim->set_processor(capture::ProcessorSupport::bgra_only);
  auto worker = start_encoding("screen:1", 640, 30);
  ASSERT_FALSE(worker.has_value());
  EXPECT_EQ(worker.error(), kNoNv12);
  EXPECT_EQ(sink->count(), 0u);
}

}  // namespace
}  // namespace quorin::screen_capture::sim
