#pragma once
// One Qt shell per test program for the overlay over the simulated game desktop, on a virtual
// clock: a plain main page that pushes snapshots, the overlay scheme serving what the program
// gives `overlay_files()`, script values read back from either page, and the engine's storage
// removed at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/desktop/game_simulation.h"
#include "platform/shell/qt/qt_shell.h"
#include "src/overlay_host/host.h"
#include "tests/overlay_host/fixture.h"
#include "tests/overlay_qt/overlay_spec.h"

namespace quorin::overlay_host::testing {

// What the overlay scheme serves; each test program defines it.
FileLookup overlay_files();

using namespace std::chrono_literals;

inline constexpr auto kLimit = 30s;
inline constexpr const char* kOverlay = "game-overlay";

inline std::atomic<std::int64_t> virtual_ms{0};
inline Instant virtual_now() { return Instant{} + std::chrono::milliseconds(virtual_ms.load()); }

inline std::shared_ptr<desktop::GameSimulation>& desk() {
  static auto simulation = std::make_shared<desktop::GameSimulation>();
  return simulation;
}

inline std::unique_ptr<shell::qt::QtShell>& shell_slot() {
  static std::unique_ptr<shell::qt::QtShell> slot;
  return slot;
}

// The engine's storage of this run, removed with the shell.
inline std::filesystem::path& storage() {
  static std::filesystem::path folder;
  return folder;
}

class Teardown : public ::testing::Environment {
 public:
  void TearDown() override {
    shell_slot().reset();
    std::error_code ignored;
    if (!storage().empty()) std::filesystem::remove_all(storage(), ignored);
  }
};
[[maybe_unused]] inline const auto* teardown = ::testing::AddGlobalTestEnvironment(new Teardown);

inline shell::qt::QtShell& qt() {
  auto& slot = shell_slot();
  if (slot) return *slot;
  // Without a session bus libdbus autolaunches one, and the toolkit may wait for it forever; a bus
  // that is plainly absent fails fast.
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorin-test-bus", 0);
  char folder[] = "/tmp/quorin-overlay-test-XXXXXX";
  if (mkdtemp(folder)) {
    storage() = folder;
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("XDG_CACHE_HOME", folder, 1);
  }
  static char program_name[] = "test_overlay_qt";
  static char* program_args[] = {program_name, nullptr};
  auto built = shell::qt::build_shell(
      overlay_spec("org.quorin.overlay-test-" + std::to_string(getpid()), desk(), virtual_now, overlay_files()), 1,
      program_args);
  if (!built) throw std::runtime_error(built.error());
  auto started = (*built)->start([](shell::App& app, shell::RunEvent& event) {
    if (event.kind == shell::RunEventKind::ready)
      (void)app.create_window({.label = "main", .url = "index.html", .title = "main"});
    if (event.kind == shell::RunEventKind::window_destroyed && event.label == kOverlay)
      on_overlay_window_event(app, event.label);
  });
  if (!started) throw std::runtime_error(started.error());
  slot = std::move(*built);
  return *slot;
}

inline shell::App& app() { return qt().app(); }

inline bool spin(const std::function<bool()>& done) { return qt().spin_until(done, kLimit); }

// A script's value in a window's page, as JSON text.
inline std::optional<std::string> value_in(const std::string& label, const std::string& script) {
  std::optional<std::string> value;
  bool done = false;
  if (!app().run_script(label, script, [&](std::expected<std::string, std::string> v) {
        done = true;
        if (v) value = *v;
      }))
    return std::nullopt;
  if (!spin([&] { return done; })) return std::nullopt;
  return value;
}

// The main page sends the snapshot with `overlay_push`, and the command answers true.
inline void push_from_main(const shell::Json& payload) {
  auto answer = value_in("main", "window.__QUORIN_INTERNALS__.invoke('overlay_push', {payload: " + payload.dump() +
                                     "}).then(v => window.__pushed = v, e => window.__pushed = String(e)), true");
  ASSERT_EQ(answer, "true");
  ASSERT_TRUE(spin([] { return value_in("main", "window.__pushed") == "true"; }));
  (void)value_in("main", "delete window.__pushed");
}

// The shell's interface is in the main page once its own document has begun.
inline bool main_page_ready() {
  return spin([] { return value_in("main", "typeof window.__QUORIN_INTERNALS__") == "\"object\""; });
}

}  // namespace quorin::overlay_host::testing
