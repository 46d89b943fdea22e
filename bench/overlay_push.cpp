// The overlay's snapshot road in the same run: from `overlay_push` in the main page to the overlay
// page's confirmed state, against a bare command round trip of the same JSON from the main page
// plus a bare run of the same state script in the overlay page. The road's goal: at most 1.5 times
// the bare pair. Prints the medians in milliseconds and the ratio. The game desktop is simulated.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/game_simulation.h"
#include "platform/shell/qt/qt_shell.h"
#include "src/overlay_host/host.h"
#include "tests/overlay_host/fixture.h"
#include "tests/overlay_qt/overlay_spec.h"

namespace {

using namespace std::chrono_literals;
using namespace quorin;
using Clock = std::chrono::steady_clock;
using shell::Json;

constexpr int kRounds = 40;
const std::string kIndex =
    "<!doctype html><html><head><meta charset=\"utf-8\"><script src=\"/assets/overlay.js\"></script></head></html>";
const std::string kScript =
    "window.__quorinOverlayReady = true; addEventListener('overlay://state', (e) => { window.__last = e.detail; });";

std::shared_ptr<desktop::GameSimulation> desk = std::make_shared<desktop::GameSimulation>();

// The bare road: the same JSON in and straight back.
bool echo(shell::Invocation& call) {
  if (call.command != "bench_echo") return false;
  call.responder.resolve(std::get<Json>(call.body));
  return true;
}

// Another speaker each time: pushed while the overlay stays shown.
Json snapshot(std::uint64_t seq) {
  Json payload = overlay_host::testing::snapshot(seq);
  payload["voice"]["members"][0]["speaking"] = seq % 2 == 0;
  return payload;
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A script's value in a window's page, waiting for it.
std::optional<std::string> value_in(shell::qt::QtShell& qt, const std::string& label, const std::string& script) {
  std::optional<std::string> value;
  bool done = false;
  if (!qt.app().run_script(label, script, [&](std::expected<std::string, std::string> v) {
        done = true;
        if (v) value = *v;
      }))
    return std::nullopt;
  if (!qt.spin_until([&] { return done; }, 30s)) return std::nullopt;
  return value;
}

std::uint64_t confirmed_revision(shell::App& app) {
  auto host = app.state().get<overlay_host::OverlayHost>();
  std::lock_guard lock(host->mutex);
  return host->pending == overlay_host::PendingPush::none ? host->revision : 0;
}

}  // namespace

int main() {
  const auto data_home = std::filesystem::temp_directory_path() / ("quorin-bench-" + std::to_string(::getpid()));
  setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-bench-bus", 0);
  desk->add_monitor_area({1, {0, 0, 1280, 800}});
  desk->add_process(500, "Game.EXE", 42);
  desk->add_window({{0x500, true, false, "game", "Игра", 500}, desktop::Rect{0, 0, 1280, 800}, 1, 96, {}});
  desk->set_foreground(0x500);
  static char name[] = "bench_overlay_push";
  static char* argv[] = {name, nullptr};
  const overlay_host::Clock clock = [] { return Clock::now(); };
  auto built = shell::qt::build_shell(
      overlay_host::testing::overlay_spec("org.quorin.overlay-bench-" + std::to_string(::getpid()), desk, clock, kIndex,
                                          kScript, echo),
      1, argv);
  if (!built) {
    std::fprintf(stderr, "%s\n", built.error().c_str());
    return 2;
  }
  auto& qt = **built;
  auto started = qt.start([](shell::App& app, shell::RunEvent& event) {
    if (event.kind == shell::RunEventKind::ready)
      (void)app.create_window({.label = "main", .url = "index.html", .title = "bench"});
  });
  if (!started ||
      !qt.spin_until([&] { return value_in(qt, "main", "typeof __QUORIN_INTERNALS__") == "\"object\""; }, 60s)) {
    std::fprintf(stderr, "the main page never loaded\n");
    return 2;
  }
  std::uint64_t seq = 0;
  auto push = [&](const Json& payload) {
    return qt.app().run_script(
        "main", "__QUORIN_INTERNALS__.invoke('overlay_push', {payload: " + payload.dump() + "}), true", [](auto) {});
  };
  (void)push(snapshot(++seq));
  if (!qt.spin_until([&] { return qt.app().window_visible("game-overlay").value_or(false); }, 60s)) {
    std::fprintf(stderr, "the overlay never showed\n");
    return 2;
  }
  std::vector<double> road, echo, script;
  for (int round = 0; round < kRounds; ++round) {
    const Json payload = snapshot(++seq);
    const std::uint64_t before = confirmed_revision(qt.app());
    auto start = Clock::now();
    (void)push(payload);
    if (!qt.spin_until([&] { return confirmed_revision(qt.app()) > before; }, 30s)) return 2;
    road.push_back(ms_since(start));

    (void)value_in(
        qt, "main",
        "(() => { window.__rt = null; const t = performance.now(); __QUORIN_INTERNALS__.invoke('bench_echo', "
        "{payload: " +
            payload.dump() + "}).then(() => { window.__rt = performance.now() - t; }); })(), true");
    std::optional<std::string> rt;
    if (!qt.spin_until([&] { return (rt = value_in(qt, "main", "window.__rt")) && *rt != "null"; }, 30s)) return 2;
    echo.push_back(std::stod(*rt));

    auto host = qt.app().state().get<overlay_host::OverlayHost>();
    std::string state_script;
    {
      std::lock_guard lock(host->mutex);
      state_script = overlay_host::build_state_script(*host, 0, true);
    }
    start = Clock::now();
    if (value_in(qt, "game-overlay", state_script) != "true") return 2;
    script.push_back(ms_since(start));
  }
  const double a = median(road), b = median(echo), c = median(script);
  std::printf("overlay push, median of %d rounds:\n", kRounds);
  std::printf("  overlay_push to the confirmed state: %7.2f ms\n", a);
  std::printf("  bare command round trip:             %7.2f ms\n", b);
  std::printf("  bare state script in the overlay:    %7.2f ms\n", c);
  std::printf("  ratio: %.2f (goal: at most 1.50)\n", a / (b + c));
  built->reset();
  std::filesystem::remove_all(data_home);
  return a <= 1.5 * (b + c) ? 0 : 2;
}
