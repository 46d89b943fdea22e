#include <gtest/gtest.h>

#include "src/screen_capture/delivery.h"
#include "tests/screen_capture/sim_fixture.h"
#include "tests/support/log_capture.h"

namespace quorin::screen_capture {
namespace {

using sim::u32_at;

using namespace std::chrono_literals;
namespace clock = capture::clock;

// A channel whose page accepts or refuses each push as the test says, keeping what it accepted.
struct Page {
  std::vector<shell::Bytes> got;
  std::function<bool()> accepts = [] { return true; };
  FrameSink channel() {
    return [this](shell::Bytes message) {
      if (!accepts()) return false;
      got.push_back(std::move(message));
      return true;
    };
  }
};

class Delivery : public ::testing::Test {
 protected:
  void SetUp() override {
    clock::use_virtual();
    self.emplace();
    self->enter();
    bridge = FrameBridge{clock::now(), std::make_shared<PageQueue>(), std::make_shared<std::atomic<bool>>(false),
                         page.channel()};
  }
  void TearDown() override { clock::use_real(); }
  void send(std::uint64_t time_us = 0) {
    shell::Bytes message = frame_message(pixels.size());
    std::ranges::copy(pixels, payload_of(message).begin());
    deliver_frame(bridge, stats, {std::move(message), {4, 2}, time_us, capture::PixelFormat::nv12});
  }

  std::optional<clock::Participant> self;  // made once the clock is virtual
  Page page;
  FrameBridge bridge;
  CaptureStats stats{false};
  const std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(12, 0x5A);
};

TEST_F(Delivery, MessagesCarryTheHeaderThenThePixels) {
  send(0x0102030405060708ull);
  send();
  ASSERT_EQ(page.got.size(), 2u);
  const auto& m = page.got[0];
  ASSERT_EQ(m.size(), kHeaderBytes + 12);
  EXPECT_EQ(u32_at(m, 0), 4u);
  EXPECT_EQ(u32_at(m, 4), 2u);
  EXPECT_EQ(u32_at(m, 8), 0u);
  EXPECT_EQ(u32_at(m, 12), 12u);
  EXPECT_EQ(u32_at(m, 16), 0x05060708u);
  EXPECT_EQ(u32_at(m, 20), 0x01020304u);
  EXPECT_EQ(u32_at(m, 24), 1u) << "NV12";
  EXPECT_EQ(m[28], 0x5A);
  EXPECT_EQ(u32_at(page.got[1], 8), 1u);
  EXPECT_EQ(bridge.queue->sent.load(), 2u);
}

TEST_F(Delivery, APageThatNeverAcknowledgesGetsSixThenTheCaptureStops) {
  testing::LogCapture log;
  const auto start = clock::now();
  while (!bridge.dead->load() && clock::now() - start < 10s) {
    send();
    clock::sleep_for(33ms);
  }
  EXPECT_EQ(page.got.size(), 6u);
  EXPECT_GT(bridge.queue->held_back.load(), 50u);
  EXPECT_EQ(bridge.queue->stop_reason.load(), 1u);
  EXPECT_GE(bridge.queue->silent_ms.load(), 2000u);
  EXPECT_LT(bridge.queue->silent_ms.load(), 2100u);
  EXPECT_NE(log.all().find("[показ] страница молчит 2 с при полной очереди — захват останавливает сам себя"),
            std::string::npos);
}

TEST_F(Delivery, ASteadyPageRestartsTheSilenceWindow) {
  for (int i = 0; i < 200; ++i) {
    send();
    clock::sleep_for(33ms);
    if (i % 10 == 9) bridge.queue->parsed.store(bridge.queue->sent.load() - 5);  // slow, but moving
  }
  EXPECT_FALSE(bridge.dead->load());
  EXPECT_GT(bridge.queue->held_back.load(), 0u);
}

TEST_F(Delivery, RefusedSendsLeaveGapsAndThirtyStopWithTheirOwnReason) {
  int refusals = 29;
  page.accepts = [&] { return refusals-- <= 0; };
  for (int i = 0; i < 30; ++i) send();
  EXPECT_FALSE(bridge.dead->load()) << "29 refusals then an accepted send go on";
  ASSERT_EQ(page.got.size(), 1u);
  EXPECT_EQ(u32_at(page.got[0], 8), 29u) << "the refused sequence numbers are skipped";

  testing::LogCapture log;
  page.accepts = [] { return false; };
  for (int i = 0; i < 30; ++i) send();
  EXPECT_TRUE(bridge.dead->load());
  EXPECT_EQ(bridge.queue->stop_reason.load(), 2u);
  EXPECT_NE(log.all().find("[показ] мост мёртв (30 отказов подряд) — захват останавливает сам себя"),
            std::string::npos);
}

}  // namespace
}  // namespace quorin::screen_capture
