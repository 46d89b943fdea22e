// The game watch on a simulated desktop: which watched games are reported, in which order, with
// which icons, and when a list is emitted; and the running applications list.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/desktop/game_simulation.h"
#include "src/games/running.h"
#include "src/games/watch.h"

namespace quorin::games {
namespace {

using namespace std::chrono_literals;
using desktop::GameSimulation;

const Instant t0 = Instant{} + 10'000s;

desktop::Icon drawn() {
  desktop::Icon icon{4, 4, {}};
  for (std::uint8_t i = 0; i < 16; ++i) icon.bgra.insert(icon.bgra.end(), {i, 0x20, 0xC0, 0xFF});
  return icon;
}

GameSimulation::Placed window(std::int64_t handle, std::uint32_t pid, std::string title = "Окно", bool visible = true,
                              bool owned = false, std::string class_name = "app") {
  return {
      {handle, visible, owned, std::move(class_name), std::move(title), pid}, desktop::Rect{0, 0, 100, 100}, 1, 96, {}};
}

std::vector<std::string> exes(const std::vector<DetectedGame>& games) {
  std::vector<std::string> out;
  for (const auto& game : games) out.push_back(game.exe);
  return out;
}

struct Watch {
  GameSimulation desk;
  std::vector<std::vector<DetectedGame>> emitted;
  WatchCycle cycle{desk, [this](const std::vector<DetectedGame>& games) { emitted.push_back(games); }};
  std::uint64_t generation = 0;
  std::vector<records::Watch> watch;

  void configure(std::vector<records::Watch> entries) {
    watch = std::move(entries);
    ++generation;
  }
  void run(Instant now = t0) { cycle.run(true, watch, generation, now); }
};

TEST(GameWatch, TheFirstCycleEmitsAnEmptyListAndLaterOnesOnlyChanges) {
  Watch w;
  w.cycle.run(false, {}, 0, t0);
  w.cycle.run(false, {}, 0, t0 + 20s);
  ASSERT_EQ(w.emitted.size(), 1u);
  EXPECT_TRUE(w.emitted[0].empty());
  EXPECT_EQ(serialize(w.emitted[0]), "[]");
  // Disabled with a watch list: an empty list after each configuration, and no scan.
  w.desk.add_process(10, "Game.EXE", 1);
  w.desk.add_window(window(0x10, 10));
  w.cycle.run(false, {{"game.exe", "Игра"}}, 1, t0 + 40s);
  w.cycle.run(false, {{"game.exe", "Игра"}}, 1, t0 + 60s);
  EXPECT_EQ(w.emitted.size(), 2u);
  EXPECT_TRUE(w.emitted[1].empty());
}

TEST(GameWatch, AtMostThreeForegroundFirstThenTheOldOrderThenWatchOrder) {
  Watch w;
  for (std::uint32_t pid : {11u, 12u, 13u, 14u}) {
    w.desk.add_process(pid, "G" + std::to_string(pid) + ".EXE", pid);
    w.desk.add_window(window(pid, pid));
  }
  w.configure({{"g11.exe", "A"}, {"g12.exe", "B"}, {"g13.exe", "C"}, {"g14.exe", "D"}});
  w.desk.set_foreground(13);
  w.run();
  ASSERT_EQ(w.emitted.size(), 1u);
  EXPECT_EQ(exes(w.emitted.back()), (std::vector<std::string>{"g13.exe", "g11.exe", "g12.exe"}));
  EXPECT_EQ(w.emitted.back()[0].name, "C");
  // D comes to the front: first; the rest keep the order they were shown in.
  w.desk.set_foreground(14);
  w.run(t0 + 20s);
  EXPECT_EQ(exes(w.emitted.back()), (std::vector<std::string>{"g14.exe", "g13.exe", "g11.exe"}));
  // Nothing changed: nothing emitted; the same configuration again: emitted again.
  const auto count = w.emitted.size();
  w.run(t0 + 40s);
  EXPECT_EQ(w.emitted.size(), count);
  w.configure(w.watch);
  w.run(t0 + 60s);
  EXPECT_EQ(w.emitted.size(), count + 1);
}

TEST(GameWatch, HiddenAndOwnedWindowsAndCaseOfTheWatchEntry) {
  Watch w;
  w.desk.add_process(21, "Launcher.exe", 1);
  w.desk.add_window(window(0x21, 21, "Лаунчер", false));
  w.desk.add_process(22, "Dialog.exe", 2);
  w.desk.add_window(window(0x22, 22, "Диалог", true, true));
  w.desk.add_process(23, "Game.EXE", 3);
  w.desk.add_window(window(0x23, 23));
  w.configure({{"launcher.exe", "L"}, {"dialog.exe", "D"}, {"Game.EXE", "written in capitals"}});
  w.run();
  EXPECT_TRUE(w.emitted.back().empty());
  w.configure({{"game.exe", "Первая"}, {"game.exe", "Вторая"}});
  w.run(t0 + 1s);
  ASSERT_EQ(w.emitted.back().size(), 1u);
  EXPECT_EQ(w.emitted.back()[0].name, "Вторая") << "of two entries for one exe the later one counts";
}

TEST(GameWatch, AFrameWindowCountsForTheApplicationInside) {
  Watch w;
  w.desk.add_process(31, "ApplicationFrameHost.exe", 1);
  w.desk.add_process(32, "Store.Game.exe", 2);
  auto frame = window(0x31, 31, "Игра", true, false, "ApplicationFrameWindow");
  frame.descendants = {31, 0, 32};
  w.desk.add_window(frame);
  w.configure({{"store.game.exe", "S"}, {"applicationframehost.exe", "F"}});
  w.run();
  EXPECT_EQ(exes(w.emitted.back()), std::vector<std::string>{"store.game.exe"});
}

TEST(GameWatch, TwoProcessesOfOneGameTakeTheFirstUnlessTheOtherIsInFront) {
  Watch w;
  w.desk.add_process(41, "game.exe", 1);
  w.desk.add_process(42, "game.exe", 2);
  w.desk.add_window(window(0x41, 41));
  w.desk.add_window(window(0x42, 42));
  w.desk.icons().set_icons(0x42, {drawn(), std::nullopt, std::nullopt});
  w.configure({{"game.exe", "G"}});
  w.desk.set_foreground(0x41);
  w.run();
  EXPECT_FALSE(w.emitted.back()[0].icon) << "the first process's window has no icon";
  w.desk.set_foreground(0x42);
  w.configure(w.watch);
  w.run(t0 + 1s);
  EXPECT_TRUE(w.emitted.back()[0].icon);
}

TEST(GameWatch, AnIconIsLookedUpSixTimesThenEvery300Seconds) {
  Watch w;
  w.desk.add_process(51, "game.exe", 1);
  w.desk.add_window(window(0x51, 51));
  w.configure({{"game.exe", "G"}});
  auto lookups = [&] { return w.desk.icons().icon_requests().size(); };
  w.run();  // after a configuration: looked up, not counted
  EXPECT_EQ(lookups(), 2u) << "big, then small";
  EXPECT_TRUE(w.cycle.icon_attempts().empty());
  Instant now = t0;
  for (int attempt = 1; attempt <= 6; ++attempt) {
    now += 20s;
    w.run(now);
    EXPECT_EQ(w.cycle.icon_attempts().at("game.exe").attempts, attempt);
  }
  const auto after_six = lookups();
  for (int i = 0; i < 10; ++i) w.run(now + 20s * (i + 1));  // 200 s: none
  EXPECT_EQ(lookups(), after_six);
  w.run(now + 300s);
  EXPECT_EQ(lookups(), after_six + 2);
  EXPECT_EQ(w.cycle.icon_attempts().at("game.exe").attempts, 7);
  // Once an icon is had, it is kept and no more is looked up.
  w.desk.icons().set_icons(0x51, {drawn(), std::nullopt, std::nullopt});
  w.configure(w.watch);
  w.run(now + 301s);
  ASSERT_TRUE(w.emitted.back()[0].icon);
  EXPECT_TRUE(w.emitted.back()[0].icon->starts_with("data:image/png;base64,"));
  const auto with_icon = lookups();
  w.run(now + 321s);
  EXPECT_EQ(lookups(), with_icon);
  EXPECT_TRUE(w.cycle.icon_attempts().empty());
}

TEST(GameWatch, AFailedProcessSnapshotEmptiesTheList) {
  Watch w;
  w.desk.add_process(61, "game.exe", 1);
  w.desk.add_window(window(0x61, 61));
  w.configure({{"game.exe", "G"}});
  w.run();
  ASSERT_EQ(w.emitted.back().size(), 1u);
  w.desk.fail_processes(true);
  w.run(t0 + 20s);
  EXPECT_TRUE(w.emitted.back().empty());
}

TEST(RunningGames, OneEntryPerExecutableWithoutTheProgramsOwnSortedByTitle) {
  GameSimulation desk;
  desk.add_process(1, "Editor", 1);
  desk.add_process(2, "APP.EXE", 2);
  desk.add_process(3, "quorin.exe", 3);
  desk.add_process(4, "zed.exe", 4);
  desk.add_process(5, "zed.exe", 5);
  desk.add_process(6, "blank.exe", 6);
  desk.add_process(7, "Ёлка.exe", 7);
  desk.add_process(8, "ant.exe", 8);
  // The program itself, by its name here and by its process whatever its name.
  desk.add_process(9, "quorin", 9);
  const auto self = static_cast<std::uint32_t>(::getpid());
  desk.add_process(self, "AppRun", 10);
  desk.add_process(11, "QtWebEngineProcess", 11);
  desk.set_shell_pid(11);
  desk.add_window(window(0x91, 9, "QUORIN"));
  desk.add_window(window(0x92, self, "QUORIN — вход"));
  desk.add_window(window(0x93, 11, "QUORIN — страница"));
  // Added back to front: the last one is in front.
  desk.add_window(window(0x13, 1, "Редактор — второе окно"));
  desk.add_window(window(0x11, 1, "редактор"));
  desk.add_window(window(0x21, 2, "Приложение"));
  desk.add_window(window(0x31, 3, "Квоval"));
  desk.add_window(window(0x51, 5, "Zed второй"));
  desk.add_window(window(0x41, 4, "Zed"));
  desk.add_window(window(0x61, 6, "  \t "));
  desk.add_window(window(0x71, 7, "ёлка"));
  desk.add_window(window(0x81, 8, "Ant", false));
  desk.add_window(window(0x82, 8, ""));
  desk.icons().set_icons(0x41, {drawn(), std::nullopt, std::nullopt});
  const auto games = list_running_games(desk);
  std::vector<std::pair<std::string, std::string>> listed;
  for (const auto& game : games) listed.emplace_back(game.exe, game.title);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"blank.exe", ""}, {"zed.exe", "Zed"}, {"editor", "редактор"}, {"ёлка.exe", "ёлка"}};
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(games[1].icon);
  EXPECT_EQ(serialize({games[0]}), R"([{"exe":"blank.exe","title":""}])");
}

TEST(RunningGames, RequestsDuringAListingGiveOneMore) {
  GameSimulation desk;
  auto [requests, receiver] = channel::make<ListRequest>();
  int listings = 0;
  auto emit = [&](const std::vector<RunningGame>&) {
    if (++listings != 1) return;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(requests.send({}));
  };
  ASSERT_TRUE(requests.send({}));
  EXPECT_TRUE(serve_list_requests(receiver, 0ms, desk, emit));
  EXPECT_TRUE(serve_list_requests(receiver, 0ms, desk, emit));
  EXPECT_FALSE(serve_list_requests(receiver, 0ms, desk, emit));
  EXPECT_EQ(listings, 2);
}

}  // namespace
}  // namespace quorin::games
