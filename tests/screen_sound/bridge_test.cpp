#include "src/screen_sound/bridge.h"

#include "tests/screen_sound/sound_fixture.h"
#include "tests/support/log_capture.h"

namespace quorin::screen_sound::testing {
namespace {

class Bridge : public VirtualClock {
 protected:
  void SetUp() override {
    VirtualClock::SetUp();
    bridge.emplace(page.channel(5), queue, reset);
  }

  // One 40 ms block as the pump gives it, every 40 ms.
  void pump_for(clock::Duration span, const std::function<void()>& each = {}) {
    const std::vector<std::uint8_t> block(kSilenceBytes, 1);
    for (const auto until = clock::now() + span; clock::now() < until;) {
      bridge->push(block);
      if (each) each();
      clock::sleep_for(40ms);
    }
  }

  RecordingPage page;
  std::shared_ptr<screen_capture::SoundQueue> queue = std::make_shared<screen_capture::SoundQueue>();
  std::shared_ptr<std::atomic<bool>> reset = std::make_shared<std::atomic<bool>>(false);
  std::optional<ScreenSoundBridge> bridge;  // made on the virtual clock
};

TEST_F(Bridge, APageThatNeverAcknowledgesGetsEightThenTheBridgeGivesUpOnce) {
  quorin::testing::LogCapture log;
  pump_for(1900ms);
  EXPECT_EQ(page.chunks().size(), 8u);
  EXPECT_FALSE(queue->dead.load());
  pump_for(400ms);
  EXPECT_TRUE(queue->dead.load());
  EXPECT_GE(queue->silence_ms.load(), 2000u);
  EXPECT_GT(queue->dropped.load(), 40u);
  pump_for(1s);
  EXPECT_EQ(page.chunks().size(), 8u);
  std::size_t warnings = 0;
  for (const auto& line : log.lines()) {
    if (line.starts_with("[показ] мост звука молчит 2 с при полной очереди — отправки прекращены")) ++warnings;
  }
  EXPECT_EQ(warnings, 1u) << log.all();
}

TEST_F(Bridge, AcknowledgementsInTimeKeepTheBridgeOpen) {
  int tick = 0;
  pump_for(6s, [&] {
    // The page catches up once a second, leaving the queue full in between.
    if (++tick % 25 == 0) queue->parsed.store(queue->sent.load());
  });
  EXPECT_FALSE(queue->dead.load());
  EXPECT_GT(page.chunks().size(), 40u);
}

TEST_F(Bridge, ChunksHoldAtLeastFortyMillisecondsAndAResetDropsWhatWaits) {
  const std::vector<std::uint8_t> packet(3840, 2);
  for (int i = 0; i < 3; ++i) bridge->push(packet);
  EXPECT_TRUE(page.chunks().empty());
  reset->store(true);
  for (int i = 0; i < 4; ++i) bridge->push(packet);
  const auto chunks = page.chunks();
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].size(), kChunkBytes);
  EXPECT_EQ(queue->sent.load(), 1u);
}

TEST_F(Bridge, APageThatClosedTheStreamStillCountsAsSent) {
  page.gone = true;
  const std::vector<std::uint8_t> block(kSilenceBytes, 0);
  bridge->push(block);
  EXPECT_EQ(queue->sent.load(), 1u);
}

}  // namespace
}  // namespace quorin::screen_sound::testing
