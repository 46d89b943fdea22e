#pragma once
// A call in the program's Qt shell against both stand-ins, for tests: the service grants the local
// media room on wss's own port (the page reaches the room only at an address without a port), the
// engine's fake capture plays 440 Hz into the page, and the program starts signed in as the
// stand-in's first member. Script run in the main page answers through the event "probe".
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "src/native_voice/glue/media_room.h"
#include "tests/room/stand_room.h"
#include "tests/support/child_process.h"
#include "tests/support/qt_program.h"

namespace quorin::testing {

namespace voice_call {

using namespace std::chrono_literals;
using Json = shell::Json;

inline constexpr const char* alice = "76561198000000001";
inline constexpr const char* guild = "910000000000000001";
inline constexpr const char* general = "912000000000000001";
inline constexpr const char* lounge = "912000000000000004";
inline constexpr const char* control_token = "voice-call-qt-control-token";

inline std::string lounge_room() { return std::string("ch_") + lounge; }

// Ten seconds of a 440 Hz sine at 48 kHz, 16-bit mono: the engine's fake capture loops it.
inline void write_tone(const std::filesystem::path& path) {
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

struct StandAnswer {
  int status = 0;
  std::string body;
};

// A request to the stand-in's test controls: POST with a body, GET without.
inline StandAnswer stand_control(const std::string& origin, const std::string& path,
                                 const std::optional<Json>& body = std::nullopt) {
  namespace http = boost::beast::http;
  const auto port = origin.substr(origin.rfind(':') + 1);
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  boost::asio::ip::tcp::resolver resolver(io);
  boost::asio::connect(socket, resolver.resolve("127.0.0.1", port));
  http::request<http::string_body> request{body ? http::verb::post : http::verb::get, path, 11};
  request.set(http::field::host, "127.0.0.1:" + port);
  request.set("x-stand-token", control_token);
  if (body) {
    request.set(http::field::content_type, "application/json");
    request.body() = body->dump();
  }
  request.prepare_payload();
  http::write(socket, request);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response);
  return {static_cast<int>(response.result_int()), response.body()};
}

// The strongest frequency the element of `identity` plays in the page, or null.
inline std::string played_hz_script(const std::string& identity) {
  return R"((async () => {
  const el = document.querySelector('audio[data-identity=)" +
         Json(identity).dump() + R"(]');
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
}

// Clicks what the expression `find` names once it shows (within 30 s); answers whether it did.
inline std::string click_script(const std::string& find) {
  return R"((async () => {
    for (let i = 0; i < 300; i += 1) {
      const target = )" +
         find + R"(;
      if (target) { target.click(); window.__QUORIN_INTERNALS__.emit('probe', true); return; }
      await new Promise((r) => setTimeout(r, 100));
    }
    window.__QUORIN_INTERNALS__.emit('probe', false);
  })())";
}

inline const std::string click_lounge = click_script(
    "[...document.querySelectorAll('.channel-row')].find((r) => r.querySelector('.channel-name')?.textContent === "
    "'Гостиная')?.querySelector('.channel')");
// The panel's microphone switch.
inline const std::string toggle_mic = click_script("document.querySelector('button[aria-label=\"Микрофон\"]')");
// The voice bar's leave button.
inline const std::string click_leave = click_script("document.querySelector('.voice-bar .voice-leave')");
// Whether the page is out of every call: the voice bar shows while it connects, talks or leaves.
inline const std::string voice_bar_gone =
    "window.__QUORIN_INTERNALS__.emit('probe', document.querySelector('.voice-bar') === null)";

// Whether the page shows `text` anywhere.
inline std::string shows_script(const std::string& text) {
  return "window.__QUORIN_INTERNALS__.emit('probe', document.body.textContent.includes(" + Json(text).dump() + "))";
}

// The program signed in, in a call-ready state: its stand-ins, its home and its engine flags.
class QtVoiceCall {
 public:
  QtVoiceCall() = default;
  QtVoiceCall(const QtVoiceCall&) = delete;
  QtVoiceCall& operator=(const QtVoiceCall&) = delete;
  ~QtVoiceCall() {
    program.reset();
    service.reset();
    room.reset();
    if (!home.empty()) std::filesystem::remove_all(home);
  }

  // The room and the service up; `before_program` runs before the program starts (to add
  // participants, install devices); then the program starts under `host` and signs in. None once
  // the main page shows the signed-in frame, else what went wrong.
  std::optional<std::string> start(const std::string& name, TestHost host,
                                   const std::function<void(room_test::StandRoom&)>& before_program = {}) {
    home = std::filesystem::temp_directory_path() / ("quorin-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    write_tone(home / "a440.wav");
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-test-bus", 0);

    // A port of its own, so that calls of several tests (and a running program) never meet.
    room = std::make_unique<room_test::StandRoom>(std::vector<std::string>{"--tls-port", "0"});
    setenv(std::string(native_voice_glue::media_hosts_variable).c_str(), room->tls_host().c_str(), 1);
    setenv(std::string(native_voice_glue::media_ca_variable).c_str(), room->ca_file().c_str(), 1);

    const std::string source = std::getenv("QUORIN_SOURCE_DIR");
    const std::string binary = std::getenv("QUORIN_BINARY_DIR");
    setenv("QUORIN_STAND_TOKEN", control_token, 1);
    service = std::make_unique<test_support::ChildProcess>(std::vector<std::string>{
        "node", source + "/tools/stand-service/src/main.js", "--port", "0", "--web", binary + "/web"});
    auto origin_line = service->read_line(30s);
    if (!origin_line) return "the stand-in of the service did not start";
    origin = *origin_line;
    const Json config{
        {"voiceRoom",
         {{"url", "wss://" + room->tls_host()}, {"apiKey", room->api_key()}, {"apiSecret", room->api_secret()}}},
        {"voiceDtx", false}};
    if (stand_control(origin, "/__stand/config", config).status != 200) return "the stand-in refused its config";
    setenv("QUORIN_SERVICE_ORIGIN", origin.c_str(), 1);
    setenv("QUORIN_LOGIN_ORIGIN", origin.c_str(), 1);

    // The engine's own fake devices: the microphone plays the file, the page plays without a gesture.
    const std::string flags =
        "--use-fake-ui-for-media-stream --use-fake-device-for-media-stream "
        "--use-file-for-fake-audio-capture=" +
        (home / "a440.wav").string() + " --autoplay-policy=no-user-gesture-required";
    const char* before = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", ((before ? std::string(before) + " " : std::string()) + flags).c_str(), 1);

    if (before_program) before_program(*room);
    program = std::make_unique<QtProgram>();
    if (auto failure = program->start("." + name, std::move(host))) return failure;
    qt = program->shell.get();
    return sign_in();
  }

  // The value the script emitted as "probe", or null when it did not within `limit`.
  Json ask(const std::string& script, std::chrono::seconds limit = 30s) {
    return program->ask(script, limit).value_or(nullptr);
  }

  // The checks ask the room over blocking HTTP on the UI thread, which also serves the page's `quorin:`
  // requests: between two checks the events run at least four times as long as a check took, so a
  // loaded machine's slow answers leave the page its UI thread.
  bool spin_until(const std::function<bool()>& done, std::chrono::seconds limit) {
    auto next = std::chrono::steady_clock::now();
    return qt->spin_until(
        [&] {
          const auto asked = std::chrono::steady_clock::now();
          if (asked < next) return false;
          const bool met = done();
          const auto answered = std::chrono::steady_clock::now();
          next = answered +
                 std::max<std::chrono::steady_clock::duration>(std::chrono::milliseconds(100), 4 * (answered - asked));
          return met;
        },
        limit);
  }

  // The participant in the lounge's room; null when absent.
  Json participant(const std::string& identity) const { return room->participant(lounge_room(), identity); }

  // The participant's published microphone; null when it has none.
  Json microphone_of(const std::string& identity) const {
    auto p = participant(identity);
    if (p.is_null()) return nullptr;
    for (const auto& track : p["tracks"]) {
      if (track["source"] == "microphone") return track;
    }
    return nullptr;
  }

  // The microphone is received by the room with 440 Hz its strongest frequency.
  bool sends_a440(const std::string& identity) const {
    auto mic = microphone_of(identity);
    return !mic.is_null() && mic["receiving"] == true && mic["dominantHz"].is_number() &&
           std::abs(mic["dominantHz"].get<double>() - 440) < 40;
  }

  // Whether the page plays `identity` at about 1 kHz; `hz` gets the last reading.
  bool plays_1k(const std::string& identity, double& hz) {
    auto answer = program->ask(played_hz_script(identity), 10s);
    hz = answer && answer->is_number() ? answer->get<double>() : 0;
    return std::abs(hz - 1000) < 50;
  }

  // Opens the guild's text channel, where the side bar lists the voice rooms.
  bool open_guild() {
    return ask(std::string("history.pushState(null, '', '/channels/") + guild + "/" + general +
               "'); window.dispatchEvent(new PopStateEvent('popstate', { state: history.state }));"
               " window.__QUORIN_INTERNALS__.emit('probe', true)") == true;
  }

  std::filesystem::path home;
  std::unique_ptr<room_test::StandRoom> room;
  std::unique_ptr<test_support::ChildProcess> service;
  std::string origin;
  std::unique_ptr<QtProgram> program;
  shell::qt::QtShell* qt = nullptr;

 private:
  // Signs in at the login window as the stand-in's first member; the main page then shows the frame.
  std::optional<std::string> sign_in() {
    if (!qt->spin_until([this] { return qt->app().window_exists("login"); }, 60s)) return "no login window";
    // Evaluated again until it takes: the login page may still be loading at first.
    std::ifstream file(std::string(std::getenv("QUORIN_SOURCE_DIR")) + "/tools/engine-sign-in.js");
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (script.empty()) return "no sign-in script";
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
    if (!framed) return "the main page never showed the signed-in frame";
    return std::nullopt;
  }
};

}  // namespace voice_call

}  // namespace quorin::testing
