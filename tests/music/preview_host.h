#pragma once
// The music commands in an in-process shell with the windows "main" and "login", over simulated
// players and a clock the test moves; calls and events are awaited with the main thread's queue
// served.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/media_sessions/simulation.h"
#include "platform/shell/headless/headless_shell.h"
#include "src/lib/commands/dispatch.h"
#include "src/music/commands.h"
#include "src/music/state.h"
#include "tests/support/hand_clock.h"

namespace quorin::shell {

// Found by the tables through the reply's own namespace.
inline bool operator==(const Reply& a, const Reply& b) { return a.ok == b.ok && a.value == b.value; }
inline void PrintTo(const Reply& r, std::ostream* os) { *os << (r.ok ? "answered " : "refused ") << r.value.dump(); }

}  // namespace quorin::shell

namespace quorin::music::hosted {

using namespace std::chrono_literals;
using media_sessions::SimulatedPlayer;
using media_sessions::Simulation;
using shell::Json;

inline constexpr const char* kPage = "quorin://localhost/settings/music";

inline bool app_page(std::string_view url) { return url.starts_with("quorin://localhost/"); }

inline SimulatedPlayer player(std::u16string id, std::u16string title = u"Песня") {
  SimulatedPlayer p;
  p.source_id = std::move(id);
  p.media.title = std::move(title);
  p.media.artist = u"Группа";
  p.playback = media_sessions::PlaybackInfo{media_sessions::PlaybackStatus::paused, 1.0,
                                            media_sessions::ControlFlags{true, true, false, true, true}};
  return p;
}

class PreviewHost {
 public:
  PreviewHost() {
    register_commands(registry, app_page);
    media = registry.table(commands::Dispatcher::media);
    main = registry.table(commands::Dispatcher::main);
    shell::ShellSpec spec;
    spec.managed = {[this](shell::StateRegistry& r) { r.manage_once(std::make_shared<MusicNativeState>(sim, clock)); }};
    spec.invoke = [this](shell::Invocation& call) { return commands::run_chain(media, main, call); };
    spec.access = [](const shell::AccessRequest&) { return true; };
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    EXPECT_TRUE(host->start([](shell::App&, shell::RunEvent&) {}));
    for (const char* label : {"main", "login"}) {
      shell::WindowOptions window;
      window.label = label;
      window.url = kPage;
      EXPECT_TRUE(host->create_window(window));
      host->page_loaded(label, kPage);
    }
    host->listen_in_page("main", "music-preview");
    host->listen_in_page("main", "music-command");
  }
  ~PreviewHost() {
    auto state = host->state().get<MusicNativeState>();
    std::shared_ptr<PreviewSession> worker;
    {
      std::lock_guard lock(state->mutex);
      if (state->fields.preview) worker = state->fields.preview->worker;
      stop_preview(state->fields, std::nullopt);
    }
    if (worker) {
      EXPECT_TRUE(wait_finished(*worker, 20s));
    }
  }

  shell::Reply call(const std::string& command, Json args, const std::string& window = "main") {
    auto reply = host->invoke(window, kPage, command, std::move(args));
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (reply.wait_for(1ms) != std::future_status::ready && std::chrono::steady_clock::now() < until) {
      host->run_pending();
    }
    EXPECT_EQ(reply.wait_for(0s), std::future_status::ready) << command;
    return reply.get();
  }

  // The events of that name the main page received so far.
  std::vector<Json> events(const std::string& name) {
    host->run_pending();
    std::vector<Json> out;
    for (const auto& e : host->window("main")->received) {
      if (e.name == name) out.push_back(Json::parse(e.payload));
    }
    return out;
  }

  // Lets the test's time run in 50 ms steps until `done` holds; bounded on the machine's clock.
  template <class Done>
  bool until(Done done) {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limit) {
      host->run_pending();
      if (done()) return true;
      clock->advance(50ms);
      std::this_thread::sleep_for(3ms);
    }
    return false;
  }

  // Lets `span` of the test's time pass in 50 ms steps, the main thread's queue served.
  void pass(std::chrono::milliseconds span) {
    for (auto passed = 0ms; passed < span; passed += 50ms) {
      host->run_pending();
      clock->advance(50ms);
      std::this_thread::sleep_for(3ms);
    }
    host->run_pending();
  }

  // Serves the main thread's queue until `done` holds, the test's clock standing.
  template <class Done>
  bool pump_until(Done done) {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limit) {
      host->run_pending();
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  // The newest "music-preview" that satisfies `match`.
  template <class Match>
  std::optional<Json> snapshot_where(Match match) {
    std::optional<Json> found;
    until([&] {
      for (const auto& s : events("music-preview")) {
        if (match(s)) found = s;
      }
      return found.has_value();
    });
    return found;
  }

  std::uint64_t begin() {
    auto reply = call("music_preview_begin",
                      {{"explicitConsent", true}, {"authenticated", true}, {"hidden", false}, {"accountEpoch", 7}});
    EXPECT_TRUE(reply.ok) << reply.value.dump();
    return reply.value.value("generation", std::uint64_t{0});
  }

  // Begun, listed and started on `key`; the first snapshot with a track.
  Json started(const std::string& key) {
    const auto g = begin();
    generation = g;
    EXPECT_TRUE(call("music_preview_sources", {{"generation", g}}).ok);
    auto started = call("music_preview_start", {{"generation", g}, {"sourceKey", key}});
    EXPECT_TRUE(started.ok) << started.value.dump();
    auto first = snapshot_where([](const Json& s) { return !s["track"].is_null(); });
    EXPECT_TRUE(first) << "no snapshot with a track";
    return first.value_or(Json());
  }

  Json control(const std::string& key, std::uint64_t request, std::uint64_t revision, const std::string& action,
               std::optional<std::uint64_t> position = std::nullopt) {
    Json args{{"generation", generation},
              {"sourceKey", key},
              {"requestId", request},
              {"expectedRevision", revision},
              {"action", action}};
    if (position) args["positionMs"] = *position;
    auto reply = call("music_preview_control", args);
    EXPECT_TRUE(reply.ok) << reply.value.dump();
    return reply.value;
  }

  // The outcomes reported for `request`, in order, once one is settled.
  std::vector<std::pair<std::string, bool>> outcomes(std::uint64_t request) {
    std::vector<std::pair<std::string, bool>> out;
    until([&] {
      out.clear();
      for (const auto& e : events("music-command")) {
        if (e["requestId"] == request) out.emplace_back(e["outcome"], e["settled"]);
      }
      return !out.empty() && out.back().second;
    });
    return out;
  }

  std::shared_ptr<Simulation> sim = std::make_shared<Simulation>();
  std::shared_ptr<test_support::HandClock> clock = std::make_shared<test_support::HandClock>();
  std::uint64_t generation = 0;
  commands::Registry registry;
  commands::CommandTable media, main;
  std::unique_ptr<shell::headless::HeadlessShell> host;
};

inline shell::Reply refused(const std::string& text) { return {false, Json(text)}; }

}  // namespace quorin::music::hosted
