// A call on the page's own engine in the program's Qt shell, against both stand-ins: the service
// grants the local media room on wss's own port, the engine's fake capture plays 440 Hz into it,
// and a virtual participant of the room plays 1 kHz back into the page. With the program's own
// capabilities the page never hands the sound to the native session.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "src/native_voice/glue/media_room.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"
#include "tests/support/qt_program.h"

namespace quorin {
namespace {

using namespace std::chrono_literals;
using Json = shell::Json;

constexpr const char* alice = "76561198000000001";
constexpr const char* guild = "910000000000000001";
constexpr const char* general = "912000000000000001";
constexpr const char* lounge = "912000000000000004";
constexpr const char* tone_peer = "tone-player";
constexpr const char* control_token = "voice-page-qt-control-token";

// Ten seconds of a 440 Hz sine at 48 kHz, 16-bit mono: the engine's fake capture loops it.
void write_tone(const std::filesystem::path& path) {
  constexpr std::uint32_t rate = 48000;
  constexpr std::uint32_t samples = rate * 10;
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) {
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::sin(2 * M_PI * 440 * i / rate) * 0.4 * 32767)));
  }
}

// A POST to the stand-in's test controls; its status.
int control(const std::string& origin, const std::string& path, const Json& body) {
  namespace http = boost::beast::http;
  const auto port = origin.substr(origin.rfind(':') + 1);
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::asio::ip::tcp::resolver resolver(io);
  boost::asio::connect(socket, resolver.resolve("127.0.0.1", port));
  http::request<http::string_body> request{http::verb::post, path, 11};
  request.set(http::field::host, "127.0.0.1:" + port);
  request.set(http::field::content_type, "application/json");
  request.set("x-stand-token", control_token);
  request.body() = body.dump();
  request.prepare_payload();
  http::write(socket, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response);
  return response.result_int();
}

class PageVoiceQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = std::filesystem::temp_directory_path() / ("quorin-voice-page-qt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    write_tone(home / "a440.wav");
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-test-bus", 0);

    // The page reaches the room only at an address without a port: the room listens on wss's own.
    room = std::make_unique<room_test::StandRoom>(std::vector<std::string>{"--tls-port", "443"});
    room->admin("virtual", Json{{"room", std::string("ch_") + lounge}, {"identity", tone_peer}, {"toneHz", 1000}});
    setenv(std::string(native_voice_glue::media_hosts_variable).c_str(), "localhost", 1);
    setenv(std::string(native_voice_glue::media_ca_variable).c_str(), room->ca_file().c_str(), 1);

    const std::string source = std::getenv("QUORIN_SOURCE_DIR");
    const std::string binary = std::getenv("QUORIN_BINARY_DIR");
    setenv("QUORIN_STAND_TOKEN", control_token, 1);
    service = std::make_unique<test_support::ChildProcess>(std::vector<std::string>{
        "node", source + "/tools/stand-service/src/main.js", "--port", "0", "--web", binary + "/web"});
    auto origin_line = service->read_line(30s);
    ASSERT_TRUE(origin_line) << "the stand-in of the service did not start";
    origin = *origin_line;
    ASSERT_EQ(
        control(origin, "/__stand/config",
                Json{{"voiceRoom",
                      {{"url", "wss://localhost"}, {"apiKey", room->api_key()}, {"apiSecret", room->api_secret()}}},
                     {"voiceDtx", false}}),
        200);
    setenv("QUORIN_SERVICE_ORIGIN", origin.c_str(), 1);
    setenv("QUORIN_LOGIN_ORIGIN", origin.c_str(), 1);

    // The engine's own fake devices: the microphone plays the file, the page plays without a gesture.
    const std::string flags =
        "--use-fake-ui-for-media-stream --use-fake-device-for-media-stream "
        "--use-file-for-fake-audio-capture=" +
        (home / "a440.wav").string() + " --autoplay-policy=no-user-gesture-required";
    const char* before = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", ((before ? std::string(before) + " " : std::string()) + flags).c_str(), 1);

    program = std::make_unique<testing::QtProgram>();
    auto failure = program->start(".voice-page-test");
    ASSERT_FALSE(failure) << *failure;
    qt = program->shell.get();
    sign_in();
  }

  static void TearDownTestSuite() {
    program.reset();
    service.reset();
    room.reset();
    std::filesystem::remove_all(home);
  }

  // Signs in at the login window as the stand-in's first member; the main page then shows the frame.
  static void sign_in() {
    ASSERT_TRUE(qt->spin_until([] { return qt->app().window_exists("login"); }, 60s)) << "no login window";
    // Evaluated again until it takes: the login page may still be loading at first.
    std::ifstream file(std::string(std::getenv("QUORIN_SOURCE_DIR")) + "/tools/engine-sign-in.js");
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(script.empty());
    const bool framed = qt->spin_until(
        [&] {
          if (qt->app().window_exists("login")) (void)qt->app().eval("login", script);
          auto shown = program->ask(
              "window.__QUORIN_INTERNALS__.emit('probe', "
              "!!document.querySelector('main[data-app=\"quorin\"][data-gateway=\"up\"]'))",
              10s);
          return shown && *shown == true;
        },
        120s);
    ASSERT_TRUE(framed) << "the main page never showed the signed-in frame";
  }

  static Json ask(const std::string& script, std::chrono::seconds limit = 30s) {
    auto answer = program->ask(script, limit);
    EXPECT_TRUE(answer) << script;
    return answer.value_or(nullptr);
  }

  static Json our_microphone() {
    auto us = room->participant(std::string("ch_") + lounge, alice);
    if (us.is_null()) return nullptr;
    for (const auto& track : us["tracks"]) {
      if (track["source"] == "microphone") return track;
    }
    return nullptr;
  }

  static inline std::filesystem::path home;
  static inline std::unique_ptr<room_test::StandRoom> room;
  static inline std::unique_ptr<test_support::ChildProcess> service;
  static inline std::string origin;
  static inline std::unique_ptr<testing::QtProgram> program;
  static inline shell::qt::QtShell* qt = nullptr;
};

// The strongest frequency the peer's element plays in the page, or null.
constexpr const char* played_hz = R"((async () => {
  const el = document.querySelector('audio[data-identity="tone-player"]');
  let hz = null;
  if (el?.srcObject) {
    const ctx = new AudioContext();
    const analyser = ctx.createAnalyser();
    analyser.fftSize = 8192;
    ctx.createMediaStreamSource(el.srcObject).connect(analyser);
    await new Promise((done) => setTimeout(done, 700));
    const bins = new Float32Array(analyser.frequencyBinCount);
    analyser.getFloatFrequencyData(bins);
    await ctx.close();
    let best = 0;
    for (let i = 1; i < bins.length; i += 1) if (bins[i] > bins[best]) best = i;
    if (bins[best] > -90) hz = (best * ctx.sampleRate) / analyser.fftSize;
  }
  window.__QUORIN_INTERNALS__.emit('probe', hz);
})())";

TEST_F(PageVoiceQt, AClickOnTheVoiceRowTalksThroughThePageEngineAndMuteReachesTheRoom) {
  ask(std::string("history.pushState(null, '', '/channels/") + guild + "/" + general +
      "'); window.dispatchEvent(new PopStateEvent('popstate', { state: history.state }));"
      " window.__QUORIN_INTERNALS__.emit('probe', true)");
  const std::string click_lounge = R"((async () => {
    for (let i = 0; i < 300; i += 1) {
      const row = [...document.querySelectorAll('.channel-row')].find((r) => r.querySelector('.channel-name')?.textContent === 'Гостиная');
      const target = row?.querySelector('.channel');
      if (target) { target.click(); window.__QUORIN_INTERNALS__.emit('probe', true); return; }
      await new Promise((r) => setTimeout(r, 100));
    }
    window.__QUORIN_INTERNALS__.emit('probe', false);
  })())";
  ASSERT_EQ(ask(click_lounge, 60s), true) << "no voice row «Гостиная»";

  // The room receives our microphone: the fake capture's 440 Hz.
  ASSERT_TRUE(qt->spin_until(
      [] {
        auto mic = our_microphone();
        return !mic.is_null() && mic["receiving"] == true && mic["dominantHz"].is_number() &&
               std::abs(mic["dominantHz"].get<double>() - 440) < 40;
      },
      90s))
      << room->admin("state").dump();
  // Only the page leg joined: the program's capabilities leave the sound in the page.
  EXPECT_TRUE(room->participant(std::string("ch_") + lounge, std::string(alice) + "~a").is_null());

  // The peer's 1 kHz plays in the page.
  double hz = 0;
  ASSERT_TRUE(qt->spin_until(
      [&] {
        auto answer = program->ask(played_hz, 10s);
        hz = answer && answer->is_number() ? answer->get<double>() : 0;
        return std::abs(hz - 1000) < 50;
      },
      60s))
      << "the page plays " << hz << " Hz";

  // The panel's microphone switch mutes the published track.
  const std::string toggle_mic = R"((() => {
    const button = [...document.querySelectorAll('button[aria-label="Микрофон"]')][0];
    button?.click();
    window.__QUORIN_INTERNALS__.emit('probe', !!button);
  })())";
  ASSERT_EQ(ask(toggle_mic), true);
  EXPECT_TRUE(qt->spin_until([] { return our_microphone()["muted"] == true; }, 30s)) << our_microphone().dump();
  ASSERT_EQ(ask(toggle_mic), true);
  EXPECT_TRUE(qt->spin_until([] { return our_microphone()["muted"] == false; }, 30s)) << our_microphone().dump();
}

}  // namespace
}  // namespace quorin
