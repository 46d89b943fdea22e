// Native voice end to end in the program's own Qt shell: the main page starts a session in the
// local media room over TLS, acknowledges its numbered events, keeps it alive with heartbeats while
// the room receives our microphone, and stops it clean. The page's own connections reach the same
// room past its private certificate.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/audio_devices/simulated.h"
#include "src/native_voice/glue/media_room.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"
#include "tests/support/qt_program.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using Json = shell::Json;

// The room, the simulated devices and the running program are static and shared by the tests of
// this suite, so each test uses a room name of its own ("hall", "annex") and leaves the program
// usable for the next.
class NativeVoicePage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A port of its own, which the media host setting names.
    room = std::make_unique<room_test::StandRoom>(std::vector<std::string>{"--tls-port", "0"});
    // Both variables must be set before the setting is read from the environment just below, and
    // before the program starts.
    setenv(std::string(native_voice_glue::media_hosts_variable).c_str(), room->tls_host().c_str(), 1);
    setenv(std::string(native_voice_glue::media_ca_variable).c_str(), room->ca_file().c_str(), 1);
    native_voice_glue::trust_media_room_certificate(native_voice_glue::media_room_setting_from_environment());

    // The devices are plugged in and the backend installed before the program starts, so a session
    // finds a speaker and a microphone from the beginning. The microphone is given a 440 Hz tone.
    backend = std::make_shared<quorin::audio_devices::SimulatedBackend>();
    backend->plug(quorin::audio_devices::Direction::Playout, "spk", "Колонки");
    backend->plug(quorin::audio_devices::Direction::Recording, "mic", "Микрофон", 440.0);
    quorin::audio_devices::install_backend(backend);

    // The process id in the folder name keeps runs going on at the same time from sharing stored
    // data.
    data_home = std::filesystem::temp_directory_path() / ("quorin-voice-qt-" + std::to_string(::getpid()));
    setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    // The last argument 0 keeps a bus address that is already set; the path to a missing bus is
    // used only when there is none.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-test-bus", 0);
    program = std::make_unique<testing::QtProgram>();
    auto failure = program->start(".voice-test");
    ASSERT_FALSE(failure) << *failure;
    // Borrowed from the program, which owns the shell, so it must not be used once the program is
    // reset.
    qt = program->shell.get();
  }

  static void TearDownTestSuite() {
    // The program goes first, while the backend and the room it uses still exist. Its data folder
    // is removed last, when nothing is running that could write to it.
    program.reset();
    quorin::audio_devices::install_backend(nullptr);
    room.reset();
    std::filesystem::remove_all(data_home);
  }

  // Runs script in the main page that emits "probe" once; that value.
  static Json ask(const std::string& script, std::chrono::seconds limit = 30s) {
    // A script that gives no answer in time marks the test failed but does not stop it: the caller
    // gets a JSON null and should check the shape of what it receives.
    auto answer = program->ask(script, limit);
    EXPECT_TRUE(answer) << script;
    return answer.value_or(nullptr);
  }
  static void spin(std::chrono::milliseconds time) {
    // The condition is never met, so this lasts the whole time, yet the shell keeps running and
    // the page's timers still fire. A plain sleep would hold up the heartbeats.
    qt->spin_until([] { return false; }, time);
  }

  static inline std::unique_ptr<room_test::StandRoom> room;
  static inline std::shared_ptr<quorin::audio_devices::SimulatedBackend> backend;
  static inline std::filesystem::path data_home;
  static inline std::unique_ptr<testing::QtProgram> program;
  static inline shell::qt::QtShell* qt = nullptr;
};

// The page's side: every event is kept and acknowledged at once; heartbeats every second.
constexpr const char* page_voice = R"((async () => {
  const shell = window.__QUORIN_INTERNALS__;
  const events = (window.__voiceEvents = []);
  try {
    await shell.listen('native-voice', ({ payload }) => {
      events.push(payload);
      shell.invoke('native_voice_event_ack', { session: payload.session, sequence: payload.sequence });
    });
    const started = await shell.invoke('native_voice_start', { args: { url: 'wss://HOST/', token: TOKEN, dtx: false } });
    window.__voiceBeat = setInterval(() => shell.invoke('native_voice_heartbeat', { session: started.session }), 1000);
    shell.emit('probe', { started });
  } catch (error) {
    shell.emit('probe', { error: String(error) });
  }
})())";

// The script with its token and the room's host put in.
std::string with_token(std::string script, const std::string& token, const std::string& host) {
  // Dumping the token as JSON gives a quoted and escaped string literal, which is why the scripts
  // write TOKEN without quotes. Only the first TOKEN is replaced, and a script must contain one.
  script.replace(script.find("TOKEN"), 5, Json(token).dump());
  // The host may occur several times, as in the second test's script, which uses it for both a
  // fetch and a socket.
  for (auto at = script.find("HOST"); at != std::string::npos; at = script.find("HOST", at))
    script.replace(at, 4, host);
  return script;
}

TEST_F(NativeVoicePage, StartsAcknowledgesKeepsAliveAndStopsClean) {
  // The script listens for events before it starts the session, so the first event cannot slip by.
  // It answers with either "started" or "error", and the check below prints whichever came.
  auto started = ask(with_token(page_voice, room->token("quorin", "hall"), room->tls_host()), 60s);
  ASSERT_TRUE(started.contains("started")) << started.dump();
  const auto session = started["started"]["session"].get<std::uint64_t>();
  EXPECT_GE(session, 1U);
  EXPECT_EQ(started["started"]["room"], "hall");
  EXPECT_EQ(started["started"]["identity"], "quorin");

  // A peer joins: the session tells the page, which acknowledges every event.
  test_support::ChildProcess peer(
      {"node", std::string(std::getenv("QUORIN_SOURCE_DIR")) + "/tools/stand-room/test/peerProcess.js", room->ws(),
       room->token("peer", "hall"), "1000"},
      true);
  // A published track alone is not enough: the room must be receiving it and have counted at least
  // one frame. The same check is used again after the long wait.
  auto microphone_received = [] {
    auto us = room->participant("hall", "quorin");
    if (us.is_null()) return false;
    for (const auto& track : us["tracks"]) {
      if (track["source"] == "microphone" && track["receiving"] == true && track["frames"].get<int>() > 0) return true;
    }
    return false;
  };
  ASSERT_TRUE(qt->spin_until(microphone_received, 30s)) << room->admin("state").dump();

  // Each call asks the page for its list afresh, so the waiting loop below sees events that
  // arrived since the last look.
  auto events = [] {
    return ask("window.__QUORIN_INTERNALS__.emit('probe', { events: window.__voiceEvents })")["events"];
  };
  ASSERT_TRUE(qt->spin_until(
      [&] {
        for (const auto& e : events()) {
          if (e["вид"] == "participant-joined" && e["identity"] == "peer") return true;
        }
        return false;
      },
      30s))
      << events().dump();
  // Beyond the page silence limit of 15 s: only the heartbeats keep the session.
  spin(17s);
  // After 17 s, with a beat each second, the session must still be alive; without the beats the 15
  // s limit would have passed.
  EXPECT_EQ(ask("window.__QUORIN_INTERNALS__.invoke('native_voice_alive', { session: " + std::to_string(session) +
                " }).then(alive => window.__QUORIN_INTERNALS__.emit('probe', { alive }))")["alive"],
            true);
  EXPECT_TRUE(microphone_received());

  // The list is fetched once, so the size check and the loop look at the same events even if more
  // arrive meanwhile.
  auto seen = events();
  ASSERT_GE(seen.size(), 1U);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i]["session"], session);
    EXPECT_EQ(seen[i]["sequence"], i + 1) << "numbered from 1 without a gap, one at a time";
  }

  // The heartbeat timer is cleared before the stop, so no further beat is sent for a session that
  // is ending. Success and failure both emit an answer, so a refused stop shows its error instead
  // of running into the time limit.
  auto stopped =
      ask("clearInterval(window.__voiceBeat); window.__QUORIN_INTERNALS__.invoke('native_voice_stop', "
          "{ session: " +
              std::to_string(session) +
              " }).then(outcome => window.__QUORIN_INTERNALS__.emit('probe', { outcome }),"
              " error => window.__QUORIN_INTERNALS__.emit('probe', { error: String(error) }))",
          30s);
  EXPECT_EQ(stopped["outcome"], "Clean") << stopped.dump();
  // The room may notice the departure a little after the stop is answered, so this waits for it.
  EXPECT_TRUE(qt->spin_until([] { return room->participant("hall", "quorin").is_null(); }, 20s));
}

TEST_F(NativeVoicePage, ThePagesOwnConnectionsReachTheListedRoomPastItsPrivateCertificate) {
  // A no-cors fetch resolves whatever status the server returns and rejects when the connection or
  // its certificate fails, so "reached" speaks for the TLS connection alone. Turning the cache off
  // makes it a real request. The socket checks the same host separately and is closed as soon as
  // it opens.
  const std::string script = R"((async () => {
    const shell = window.__QUORIN_INTERNALS__;
    const warm = await fetch('https://HOST/', { mode: 'no-cors', cache: 'no-store' }).then(() => 'reached', (error) => String(error));
    const signal = await new Promise((done) => {
      const socket = new WebSocket('wss://HOST/rtc?access_token=' + encodeURIComponent(TOKEN));
      socket.onopen = () => { socket.close(); done('open'); };
      socket.onerror = () => done('refused');
    });
    shell.emit('probe', { warm, signal });
  })())";
  auto reached = ask(with_token(script, room->token("page-leg", "annex"), room->tls_host()), 60s);
  EXPECT_EQ(reached["warm"], "reached") << reached.dump();
  EXPECT_EQ(reached["signal"], "open") << reached.dump();
}

}  // namespace
}  // namespace quorin
