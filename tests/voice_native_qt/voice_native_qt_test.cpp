// A call whose sound the native session carries, in the program's Qt shell against both stand-ins,
// with the test host granting the capability the page needs for the hand-over: the page leg joins
// for signalling only, the audio leg "{id}~a" publishes the simulated microphone and receives the
// peers; a peer whose page does not know the legs hands the sound back to the page's own engine.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "platform/audio_devices/simulated.h"
#include "tests/support/qt_voice_call.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using namespace testing::voice_call;

constexpr const char* legs_peer = "tone-player";
constexpr const char* old_peer = "old-peer";
const std::string audio_leg = std::string(alice) + "~a";

// The program's answers to the page's commands, as the test host saw them.
struct Answers {
  std::mutex lock;
  std::vector<std::pair<std::string, shell::Reply>> seen;

  void add(const std::string& command, const shell::Reply& reply) {
    std::lock_guard guard(lock);
    seen.emplace_back(command, reply);
  }
  std::vector<shell::Reply> of(const std::string& command) {
    std::lock_guard guard(lock);
    std::vector<shell::Reply> found;
    for (const auto& [name, reply] : seen) {
      if (name == command) found.push_back(reply);
    }
    return found;
  }
};

class NativeVoiceQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    backend = std::make_shared<audio_devices::SimulatedBackend>();
    backend->plug(audio_devices::Direction::Playout, "spk", "Колонки");
    backend->plug(audio_devices::Direction::Recording, "mic", "Микрофон", 440.0);
    audio_devices::install_backend(backend);

    call = std::make_unique<testing::voice_call::QtVoiceCall>();
    testing::TestHost host{
        .grant_safe_receive_levels = true,
        .on_reply = [](const std::string& command, const shell::Reply& reply) { answers.add(command, reply); }};
    auto failure = call->start("voice-native-test", std::move(host), [](room_test::StandRoom& room) {
      room.admin(
          "virtual",
          Json{{"room", lounge_room()}, {"identity", legs_peer}, {"toneHz", 1000}, {"attributes", {{"legs", "1"}}}});
    });
    ASSERT_FALSE(failure) << *failure;
    ASSERT_TRUE(call->open_guild());
  }

  static void TearDownTestSuite() {
    call.reset();
    audio_devices::install_backend(nullptr);
  }

  // The call joined with the native session carrying the sound: the audio leg sends 440 Hz.
  static void join_native() {
    ASSERT_EQ(call->ask(click_lounge, 60s), true) << "no voice row «Гостиная»";
    ASSERT_TRUE(call->spin_until([] { return call->sends_a440(audio_leg); }, 90s)) << call->room->admin("state").dump();
  }

  // Leaves by the voice bar's button; both legs then leave the room.
  static void leave() {
    ASSERT_EQ(call->ask(click_leave), true) << "no leave button";
    EXPECT_TRUE(call->spin_until(
        [] { return call->participant(alice).is_null() && call->participant(audio_leg).is_null(); }, 30s))
        << call->room->admin("state").dump();
    // The room lets go before the page has finished leaving; a click on the channel meanwhile opens
    // the call being left instead of joining again.
    EXPECT_TRUE(call->spin_until([] { return call->ask(voice_bar_gone) == true; }, 30s)) << "the voice bar stays";
  }

  // Whether the participant receives any audio track of the room.
  static bool subscribed_to_audio(const Json& participant) {
    const Json state = call->room->admin("state");
    for (const auto& subscription : participant["subscriptions"]) {
      for (const auto& room : state["rooms"]) {
        for (const auto& p : room["participants"]) {
          for (const auto& track : p["tracks"]) {
            if (track["sid"] == subscription["trackSid"] && track["source"] != "camera" &&
                track["source"] != "screen_share") {
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  // The statistics of the running session, asked by the page; null when there is none.
  static Json native_stats() {
    const auto started = answers.of("native_voice_start");
    if (started.empty() || !started.back().ok) return nullptr;
    const auto session = started.back().value["session"].dump();
    return call->ask("window.__QUORIN_INTERNALS__.invoke('native_voice_stats', { session: " + session +
                     " }).then((stats) => window.__QUORIN_INTERNALS__.emit('probe', stats),"
                     " () => window.__QUORIN_INTERNALS__.emit('probe', null))");
  }

  static inline std::shared_ptr<audio_devices::SimulatedBackend> backend;
  static inline Answers answers;
  static inline std::unique_ptr<testing::voice_call::QtVoiceCall> call;
};

TEST_F(NativeVoiceQt, TheNativeSessionCarriesTheSoundMutesWithThePanelAndStopsCleanOnLeave) {
  ASSERT_NO_FATAL_FAILURE(join_native());
  // The page leg stays for signalling: it publishes no microphone and receives no audio.
  ASSERT_TRUE(call->spin_until(
      [] {
        auto page_leg = call->participant(alice);
        return !page_leg.is_null() && call->microphone_of(alice).is_null() && !subscribed_to_audio(page_leg);
      },
      30s))
      << call->room->admin("state").dump();

  // The peer's tone reaches the native session.
  Json stats;
  ASSERT_TRUE(call->spin_until(
      [&] {
        stats = native_stats();
        return stats.is_object() && stats.value("inbound_packets_received", 0ULL) > 0 &&
               stats.value("total_samples_received", 0ULL) > 0;
      },
      60s))
      << stats.dump();

  // The panel's microphone switch mutes the audio leg's track.
  ASSERT_EQ(call->ask(toggle_mic), true);
  EXPECT_TRUE(call->spin_until([] { return call->microphone_of(audio_leg)["muted"] == true; }, 30s))
      << call->microphone_of(audio_leg).dump();
  ASSERT_EQ(call->ask(toggle_mic), true);
  EXPECT_TRUE(call->spin_until([] { return call->microphone_of(audio_leg)["muted"] == false; }, 30s))
      << call->microphone_of(audio_leg).dump();

  const auto stops_before = answers.of("native_voice_stop").size();
  ASSERT_NO_FATAL_FAILURE(leave());
  ASSERT_TRUE(call->spin_until([&] { return answers.of("native_voice_stop").size() > stops_before; }, 30s));
  const auto stopped = answers.of("native_voice_stop").back();
  EXPECT_TRUE(stopped.ok);
  EXPECT_EQ(stopped.value, "Clean");
}

TEST_F(NativeVoiceQt, APeerWithoutLegsHandsTheSoundBackToThePageEngine) {
  ASSERT_NO_FATAL_FAILURE(join_native());
  call->room->admin("virtual", Json{{"room", lounge_room()}, {"identity", old_peer}, {"toneHz", 1000}});

  const std::string old_peer_text =
      "Звук переключён на браузерный: в канал зашёл собеседник со старой версией приложения. Шумодав работает. "
      "Звук через приложение вернётся со следующим входом, когда собеседник обновится.";
  EXPECT_TRUE(call->spin_until([&] { return call->ask(shows_script(old_peer_text)) == true; }, 60s));

  const std::string fallback_path = std::string("/api/channels/") + lounge + "/voice-native-fallback";
  EXPECT_TRUE(call->spin_until(
      [&] {
        for (const auto& entry : Json::parse(stand_control(call->origin, "/__stand/log").body)) {
          if (entry["method"] == "POST" && entry["path"] == fallback_path) return true;
        }
        return false;
      },
      30s));

  // The page's engine publishes our microphone (the fake capture) and plays the peer; the audio leg is gone.
  EXPECT_TRUE(call->spin_until([] { return call->sends_a440(alice); }, 60s)) << call->room->admin("state").dump();
  EXPECT_TRUE(call->spin_until([] { return call->participant(audio_leg).is_null(); }, 30s));
  double hz = 0;
  EXPECT_TRUE(call->spin_until([&] { return call->plays_1k(old_peer, hz); }, 60s)) << "the page plays " << hz << " Hz";

  ASSERT_NO_FATAL_FAILURE(leave());
  call->room->admin("remove", Json{{"room", lounge_room()}, {"identity", old_peer}});
}

}  // namespace
}  // namespace quorin
