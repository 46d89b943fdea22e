// A call on the page's own engine in the program's Qt shell, against both stand-ins: the engine's
// fake capture plays 440 Hz into the room, and a virtual participant of the room plays 1 kHz back
// into the page. With the program's own capabilities the page never hands the sound to the native
// session.
#include <gtest/gtest.h>

#include "tests/support/qt_voice_call.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using namespace testing::voice_call;

constexpr const char* tone_peer = "tone-player";

class PageVoiceQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    call = std::make_unique<testing::voice_call::QtVoiceCall>();
    auto failure = call->start("voice-page-test", {}, [](room_test::StandRoom& room) {
      room.admin("virtual", Json{{"room", lounge_room()}, {"identity", tone_peer}, {"toneHz", 1000}});
    });
    ASSERT_FALSE(failure) << *failure;
  }

  static void TearDownTestSuite() { call.reset(); }

  static inline std::unique_ptr<testing::voice_call::QtVoiceCall> call;
};

TEST_F(PageVoiceQt, AClickOnTheVoiceRowTalksThroughThePageEngineAndMuteReachesTheRoom) {
  ASSERT_TRUE(call->open_guild());
  ASSERT_EQ(call->ask(click_lounge, 60s), true) << "no voice row «Гостиная»";

  // The room receives our microphone: the fake capture's 440 Hz.
  ASSERT_TRUE(call->spin_until([] { return call->sends_a440(alice); }, 90s)) << call->room->admin("state").dump();
  // Only the page leg joined: the program's capabilities leave the sound in the page.
  EXPECT_TRUE(call->participant(std::string(alice) + "~a").is_null());

  // The peer's 1 kHz plays in the page.
  double hz = 0;
  ASSERT_TRUE(call->spin_until([&] { return call->plays_1k(tone_peer, hz); }, 60s)) << "the page plays " << hz << " Hz";

  // The panel's microphone switch mutes the published track.
  ASSERT_EQ(call->ask(toggle_mic), true);
  EXPECT_TRUE(call->spin_until([] { return call->microphone_of(alice)["muted"] == true; }, 30s))
      << call->microphone_of(alice).dump();
  ASSERT_EQ(call->ask(toggle_mic), true);
  EXPECT_TRUE(call->spin_until([] { return call->microphone_of(alice)["muted"] == false; }, 30s))
      << call->microphone_of(alice).dump();
}

}  // namespace
}  // namespace quorin
