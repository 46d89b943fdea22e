// The desktop program in a call, for bench/voice-engines.mjs: the Qt program signed in against both
// stand-ins, the local media room on 443 with a virtual peer playing 1 kHz, the test host granting
// the native voice capability. `voice_program native` joins with the stored switch left on (the
// native session carries the sound); `voice_program page` stores "quoval_native_voice" "0" first (the
// page's own engine). It prints "flowing" once our microphone reaches the room and the peer's sound
// reaches us, then runs the program's event loop until a line arrives on stdin, checks
// the call again, prints "still flowing" or what stopped, leaves and ends.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio_devices/simulated.h"
#include "tests/support/qt_voice_call.h"

namespace {

using namespace std::chrono_literals;
using namespace quorin::testing::voice_call;

constexpr const char* peer = "tone-player";
const std::string audio_leg = std::string(alice) + "~a";

// The running native session's number, from the program's answer to the page's start.
std::atomic<std::int64_t> session{0};

// What is missing from the call the engine should carry (its sound both ways); empty when nothing.
std::string call_fault(QtVoiceCall& call, bool native, std::int64_t& received) {
  if (native) {
    if (!call.sends_a440(audio_leg)) return "the audio leg does not send 440 Hz";
    if (!call.microphone_of(alice).is_null()) return "the page leg publishes a microphone";
    const Json stats = call.ask(
        "window.__QUORIN_INTERNALS__.invoke('native_voice_stats', { session: " + std::to_string(session.load()) +
        " })"
        ".then((stats) => window.__QUORIN_INTERNALS__.emit('probe', stats),"
        " () => window.__QUORIN_INTERNALS__.emit('probe', null))");
    const auto now = stats.is_object() ? stats.value("inbound_packets_received", std::int64_t{0}) : 0;
    if (now <= received) return "the native session receives no packets: " + stats.dump();
    received = now;
    return "";
  }
  if (!call.sends_a440(alice)) return "the page does not send 440 Hz";
  if (!call.participant(audio_leg).is_null()) return "an audio leg is in the room";
  double hz = 0;
  if (!call.plays_1k(peer, hz)) return "the page plays " + std::to_string(hz) + " Hz";
  return "";
}

// Whether a line (or the end) waits on stdin, without taking it.
bool stdin_ready() {
  pollfd input{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
  return poll(&input, 1, 0) > 0;
}

// Until the call flows, at most `limit`: empty then, else the last fault.
std::string wait_flowing(QtVoiceCall& call, bool native, std::int64_t& received, std::chrono::seconds limit) {
  std::string fault = "not checked";
  call.spin_until([&] { return (fault = call_fault(call, native, received)).empty(); }, limit);
  return fault;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 2 ? argv[1] : "";
  if (mode != "native" && mode != "page") {
    std::cerr << "usage: voice_program native|page\n";
    return 2;
  }
  const bool native = mode == "native";
  // The stand-ins and the web build are found as under ctest.
  setenv("QUORIN_SOURCE_DIR", QUORIN_SOURCE_DIR_DEFAULT, 0);
  setenv("QUORIN_BINARY_DIR", QUORIN_BINARY_DIR_DEFAULT, 0);

  auto backend = std::make_shared<quorin::audio_devices::SimulatedBackend>();
  backend->plug(quorin::audio_devices::Direction::Playout, "spk", "Колонки");
  backend->plug(quorin::audio_devices::Direction::Recording, "mic", "Микрофон", 440.0);
  quorin::audio_devices::install_backend(backend);

  int code = 1;
  {
    QtVoiceCall call;
    quorin::testing::TestHost host{.grant_safe_receive_levels = true,
                                   .on_reply = [](const std::string& command, const quorin::shell::Reply& reply) {
                                     if (command == "native_voice_start" && reply.ok && reply.value.is_object())
                                       session = reply.value.value("session", std::int64_t{0});
                                   }};
    auto failure = call.start("voice-bench-" + std::string(mode), std::move(host), [](room_test::StandRoom& room) {
      room.admin("virtual",
                 Json{{"room", lounge_room()}, {"identity", peer}, {"toneHz", 1000}, {"attributes", {{"legs", "1"}}}});
    });
    if (failure) {
      std::cerr << *failure << "\n";
      return 2;
    }
    if (!native && call.ask("localStorage.setItem('quoval_native_voice', '0');"
                            " window.__QUORIN_INTERNALS__.emit('probe', true)") != true) {
      std::cerr << "the switch was not stored\n";
      return 2;
    }
    if (!call.open_guild() || call.ask(click_lounge, 60s) != true) {
      std::cerr << "no voice row to click\n";
      return 2;
    }
    std::int64_t received = 0;
    if (auto fault = wait_flowing(call, native, received, 120s); !fault.empty()) {
      std::cerr << "the call did not flow: " << fault << "\n" << call.room->admin("state").dump() << "\n";
      return 2;
    }
    std::cout << "flowing" << std::endl;

    // The program's event loop until the measurement ends; the shell's spin looks at stdin every
    // 10 ms, the same small cost in either engine's run.
    call.spin_until(stdin_ready, std::chrono::hours(1));

    if (auto fault = wait_flowing(call, native, received, 30s); fault.empty()) {
      std::cout << "still flowing" << std::endl;
      code = 0;
    } else {
      std::cout << "stopped: " << fault << std::endl;
    }
    (void)call.ask(click_leave);
    call.spin_until([&] { return call.participant(alice).is_null() && call.participant(audio_leg).is_null(); }, 30s);
  }
  quorin::audio_devices::install_backend(nullptr);
  return code;
}
