// Game detection installed in the in-process shell: the page's configuration and list requests,
// and what a bad or gated event leaves alone.
#include <gtest/gtest.h>

#include <thread>

#include "platform/desktop/game_simulation.h"
#include "platform/shell/headless/headless_shell.h"
#include "src/games/install.h"
#include "src/games/watch.h"

namespace quorin::games {
namespace {

using namespace std::chrono_literals;
using shell::Json;

struct Installed {
  Installed() {
    shell::ShellSpec spec;
    host = std::make_unique<shell::headless::HeadlessShell>(std::move(spec));
    (void)host->start([](shell::App&, shell::RunEvent&) {});
    (void)host->create_window({.label = "main", .url = "index.html"});
    host->listen_in_page("main", "game-detected");
    host->listen_in_page("main", "games-running");
    desk->add_process(7, "Game.EXE", 1);
    desk->add_window({{0x7, true, false, "game", "Игра", 7}, desktop::Rect{0, 0, 10, 10}, 1, 96, {}});
    EXPECT_TRUE(install(*host, desk));
    state = host->state().get<WatchState>();
  }
  std::pair<std::uint64_t, std::size_t> config() {
    std::lock_guard lock(state->mutex);
    return {state->generation, state->watch.size()};
  }
  // Lets the workers' events reach the main window's page.
  std::vector<shell::PageEvent> received(const std::string& event, std::size_t at_least) {
    for (int i = 0; i < 500; ++i) {
      host->run_pending();
      std::vector<shell::PageEvent> found;
      for (const auto& e : host->window("main")->received)
        if (e.name == event) found.push_back(e);
      if (found.size() >= at_least) return found;
      std::this_thread::sleep_for(10ms);
    }
    return {};
  }

  std::shared_ptr<desktop::GameSimulation> desk = std::make_shared<desktop::GameSimulation>();
  std::unique_ptr<shell::headless::HeadlessShell> host;
  std::shared_ptr<WatchState> state;
};

using Config = std::pair<std::uint64_t, std::size_t>;  // generation, watch entries
const Config kOnce{1, 1};

TEST(GamesInstall, AConfigurationThatDoesNotReadChangesNothing) {
  Installed games;
  EXPECT_EQ(games.received("game-detected", 1).front().payload, "[]") << "the first cycle";
  const Json config{{"enabled", true}, {"watch", Json::array({Json{{"exe", "game.exe"}, {"name", "Игра"}}})}};
  games.host->emit_from_page("main", "games-set-config", config);
  EXPECT_EQ(games.config(), kOnce);
  for (const Json& bad : {Json("text"), Json{{"enabled", true}}, Json{{"enabled", 1}, {"watch", Json::array()}},
                          Json{{"enabled", true}, {"watch", Json::array({Json{{"exe", "a.exe"}}})}}}) {
    games.host->emit_from_page("main", "games-set-config", bad);
    EXPECT_EQ(games.config(), kOnce) << bad;
  }
  const auto detected = games.received("game-detected", 2);
  ASSERT_EQ(detected.size(), 2u);
  EXPECT_EQ(Json::parse(detected[1].payload)[0]["name"], "Игра");
  // The same configuration again moves the generation on and is emitted again.
  games.host->emit_from_page("main", "games-set-config", config);
  EXPECT_EQ(games.config().first, 2u);
  EXPECT_EQ(games.received("game-detected", 3).size(), 3u);
}

TEST(GamesInstall, WhileTheLoginIsInFrontTheEventsAreDropped) {
  Installed games;
  ASSERT_TRUE(games.host->create_window({.label = "login", .url = "index.html"}));
  ASSERT_TRUE(games.host->hide_window("main"));
  games.host->emit_from_page("login", "games-set-config", Json{{"enabled", true}, {"watch", Json::array()}});
  EXPECT_EQ(games.config().first, 0u);
  ASSERT_TRUE(games.host->show_window("main"));
  games.host->emit_from_page("main", "games-list-running", nullptr);
  const auto running = games.received("games-running", 1);
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(Json::parse(running[0].payload)[0]["exe"], "game.exe");
}

}  // namespace
}  // namespace quorin::games
