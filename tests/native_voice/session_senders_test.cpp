// The command side's senders: their exact texts, the permits and the time-limited replies, on the
// virtual session clock.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <thread>

#include "src/native_voice/session_senders.h"

namespace {

using namespace quorin::native_voice;
using namespace std::chrono_literals;

// There is no session loop here, only the handle. The test plays the loop: it takes commands with
// try_take() and answers them, so a request that nobody answers stays open until the clock or a
// stop ends it.
class Commands : public testing::Test {
 protected:
  void SetUp() override {
    session_clock::use_virtual();
    // Volume commands are checked against this list of peers, so anna has to be known before any
    // of them can be accepted.
    ASSERT_TRUE(h->refresh_peers({"anna"}, "me"));
  }
  void TearDown() override { session_clock::use_real(); }

  // Runs a request on another thread; waits (in real time) until it has queued its command.
  template <class F>
  auto asked(F request) {
    // Read before the request starts, or a command queued quickly would already be in the count
    // and the wait would miss it.
    const auto before = h->queued();
    auto result = std::async(std::launch::async, request);
    // Also ends when the request returns without queueing anything, as a refused one does;
    // otherwise the loop would spin for ever.
    while (h->queued() == before && result.wait_for(1ms) != std::future_status::ready) {
    }
    return result;
  }

  std::shared_ptr<SessionHandle> h = SessionHandle::create();
};

TEST_F(Commands, PlainSettersReportAnEndedSessionInTheirOwnWords) {
  ASSERT_TRUE(set_mic(*h, true));
  h->request_stop();
  EXPECT_EQ(set_mic(*h, false).error(), session_over);
  EXPECT_EQ(heartbeat(*h, true).error(), session_over);
  // The peer is known and the volume valid, so the refusal comes from the stop alone. This sender
  // words it differently from the other two.
  EXPECT_EQ(set_peer_volume(*h, "anna", 1.0F, false).error(), session_closing);
}

TEST_F(Commands, PeerVolumeChecks) {
  struct Case {
    std::string identity;
    float volume;
    std::string error;  // empty: accepted
  };
  // Zero and 2.0 are both inside the range, and -0.0 counts as zero. NaN needs its own case
  // because it compares false with both bounds, so a plain "below or above" test would let it
  // pass. A well-formed name that is not in the room gets a different error.
  const std::vector<Case> cases{
      {"anna", 2.0F, ""},
      {"anna", 0.0F, ""},
      {"anna", -0.0F, ""},
      {"anna~a", 1.0F, ""},
      {"anna", 2.0001F, invalid_peer_volume},
      {"anna", -0.5F, invalid_peer_volume},
      {"anna", std::nanf(""), invalid_peer_volume},
      {"anna", INFINITY, invalid_peer_volume},
      {std::string(129, 'a'), 1.0F, invalid_peer_volume},
      {"", 1.0F, invalid_peer_volume},
      {"~a", 1.0F, invalid_peer_volume},
      {"an\nna", 1.0F, invalid_peer_volume},
      {"boris", 1.0F, peer_not_present},
  };
  for (const auto& c : cases) {
    auto outcome = set_peer_volume(*h, c.identity, c.volume, false);
    EXPECT_EQ(outcome ? "" : outcome.error(), c.error) << c.identity << " " << c.volume;
  }
  ASSERT_TRUE(set_peer_volume(*h, "anna~a", 0.5F, true));
  // The table's four accepted voice volumes share one entry, since "anna~a" is stored as "anna";
  // the screen sound adds the second.
  EXPECT_EQ(h->queued(), 2U) << "voice and screen sound of one peer are separate entries";
  auto voice = h->try_take();
  EXPECT_EQ(std::get<command::SetPeerVolume>(std::get<SessionCommand>(voice)).identity, "anna");
}

TEST_F(Commands, StatisticsAnsweredInTimeArriveWhole) {
  auto result = asked([&] { return query_stats(*h, 2s); });
  auto c = std::get<SessionCommand>(h->try_take());
  quorin::records::VoiceStats stats;
  stats.packets_sent = 7;
  EXPECT_TRUE(std::get<command::QueryStats>(c).reply.send(stats));
  auto answer = result.get();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->packets_sent, 7U);
}

TEST_F(Commands, PermitsBoundRequestsAndLateAnswersAreDiscarded) {
  auto first = asked([&] { return query_stats(*h, 2s); });
  auto second = asked([&] { return query_stats(*h, 2s); });
  EXPECT_EQ(query_stats(*h, 2s).error(), command_capacity_exhausted);
  // Past the 2 s limit of both waiting requests, which now return without an answer.
  session_clock::advance(2500ms);
  EXPECT_EQ(first.get().error(), stats_unanswered);
  EXPECT_EQ(second.get().error(), stats_unanswered);
  EXPECT_EQ(query_stats(*h, 2s).error(), command_capacity_exhausted) << "the permits stay with the queued commands";
  auto late = std::get<SessionCommand>(h->try_take());
  // The asker has already gone, so the answer reaches nobody and send() says so.
  EXPECT_FALSE(std::get<command::QueryStats>(late).reply.send({}));
}

TEST_F(Commands, DeviceRequestsShareOnePermit) {
  // Refused for their content before a permit is taken, so the valid change below still finds it
  // free.
  EXPECT_EQ(set_devices(*h, std::string(1025, 'x'), std::nullopt, 8s).error(), invalid_audio_device);
  EXPECT_EQ(set_devices(*h, std::nullopt, std::string("mic\x01"), 8s).error(), invalid_audio_device);
  auto change = asked([&] { return set_devices(*h, std::string(""), std::nullopt, 8s); });
  EXPECT_EQ(query_devices(*h, 3s).error(), command_capacity_exhausted);
  // The clock has not moved, so the 8 s limit cannot be what releases the waiting change.
  h->request_stop();
  EXPECT_EQ(change.get().error(), devices_unanswered) << "Stop released the queued change at once";
}

TEST_F(Commands, DeviceChangeAnswerPassesThrough) {
  auto change = asked([&] { return set_devices(*h, std::string("mic"), std::nullopt, 8s); });
  auto c = std::get<SessionCommand>(h->try_take());
  auto& request = std::get<command::SetDevices>(c);
  EXPECT_EQ(request.recording, "mic");
  // The loop's error text reaches the caller word for word, with no prefix added by the sender.
  request.reply.send(std::unexpected(std::string("устройство записи: отказ")));
  EXPECT_EQ(change.get().error(), "устройство записи: отказ");
}

}  // namespace
