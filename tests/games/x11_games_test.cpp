// The game watch and the running applications on the X display with real processes: copies of a
// small program named "Game.EXE", and a Wine loader started for a Windows program, each with an
// X window of its own; hidden and transient windows are not detected.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "platform/desktop/game_processes.h"
#include "platform/desktop/x11_game_desktop.h"
#include "src/games/running.h"
#include "src/games/watch.h"

// Last: X's macros (None, Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace quorin::games {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Child {
  pid_t pid = 0;
  ~Child() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// Starts `program` with argv[0] `argv0`, sleeping long enough for the test.
void start(Child& child, const fs::path& program, const std::string& argv0) {
  std::string zero = argv0, seconds = "60";
  char* argv[] = {zero.data(), seconds.data(), nullptr};
  ASSERT_EQ(posix_spawn(&child.pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
}

class X11Games : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X display";
    folder = fs::temp_directory_path() / ("quorin-games-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* name : {"Game.EXE", "wine64-preloader", "Tool.EXE"}) fs::copy_file("/bin/sleep", folder / name);
  }
  void TearDown() override {
    for (Window w : windows) XDestroyWindow(display, w);
    if (display) XCloseDisplay(display);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  Window window_for(pid_t pid, const std::string& title, bool mapped = true, Window owner = None) {
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    const unsigned long value = static_cast<unsigned long>(pid);
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XStoreName(display, w, title.c_str());
    if (owner != None) XSetTransientForHint(display, w, owner);
    if (mapped) XMapWindow(display, w);
    XSync(display, False);
    windows.push_back(w);
    return w;
  }

  Display* display = nullptr;
  fs::path folder;
  std::vector<Window> windows;
};

TEST(WineNames, AWineLoaderStandsForItsWindowsProgram) {
  EXPECT_EQ(desktop::wine_program_name("wine64-preloader", "C:\\Games\\Game.EXE"), "Game.EXE");
  EXPECT_EQ(desktop::wine_program_name("wine", "Z:\\home\\u\\Other.exe"), "Other.exe");
  EXPECT_EQ(desktop::wine_program_name("wine", "/usr/bin/wine"), "wine");
  EXPECT_EQ(desktop::wine_program_name("sleep", "C:\\Games\\Game.EXE"), std::nullopt);
  EXPECT_EQ(desktop::wine_program_name("wine64", ""), std::nullopt);
}

TEST_F(X11Games, WatchedGamesWithVisibleUnownedWindowsAreDetected) {
  Child game, second, wine, hidden, dialog;
  start(game, folder / "Game.EXE", "Game.EXE");
  start(second, folder / "Game.EXE", "Game.EXE");
  start(wine, folder / "wine64-preloader", "C:\\Games\\Proton.EXE");
  start(hidden, folder / "Tool.EXE", "Tool.EXE");
  start(dialog, folder / "Tool.EXE", "Tool.EXE");
  const Window owner = window_for(game.pid, "Игра");
  (void)window_for(wine.pid, "Протон");
  (void)window_for(hidden.pid, "Скрытое", false);
  (void)window_for(dialog.pid, "Диалог", true, owner);
  // The second copy has no window of its own: only the first is detected.
  desktop::X11GameDesktop desk;
  ASSERT_TRUE(desk.image_name(static_cast<std::uint32_t>(wine.pid)));
  EXPECT_EQ(*desk.image_name(static_cast<std::uint32_t>(wine.pid)), "Proton.EXE");
  std::vector<std::vector<DetectedGame>> emitted;
  WatchCycle cycle(desk, [&](const std::vector<DetectedGame>& games) { emitted.push_back(games); });
  const std::vector<records::Watch> watch{{"tool.exe", "Инструмент"}, {"proton.exe", "Протон"}, {"game.exe", "Игра"}};
  cycle.run(true, watch, 1, std::chrono::steady_clock::now());
  ASSERT_EQ(emitted.size(), 1u);
  std::vector<std::string> exes;
  for (const auto& g : emitted[0]) exes.push_back(g.exe);
  EXPECT_EQ(exes, (std::vector<std::string>{"proton.exe", "game.exe"})) << serialize(emitted[0]);

  const auto running = list_running_games(desk);
  std::vector<std::string> titles;
  for (const auto& r : running)
    if (r.exe == "game.exe" || r.exe == "proton.exe" || r.exe == "tool.exe") titles.push_back(r.exe + " " + r.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"game.exe Игра", "proton.exe Протон"}));
}

TEST_F(X11Games, TheForegroundIsTheActiveWindowOnTheRootAndItsChangesAreHeard) {
  Child game;
  start(game, folder / "Game.EXE", "Game.EXE");
  const Window w = window_for(game.pid, "Игра");
  desktop::X11GameDesktop desk;
  std::atomic<int> notices{0};
  desk.watch([&](desktop::DesktopChange change) {
    if (change == desktop::DesktopChange::foreground) ++notices;
  });
  std::this_thread::sleep_for(200ms);  // the watch selects its events on its own connection
  const unsigned long active = w;
  XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&active), 1);
  XSync(display, False);
  for (int i = 0; i < 300 && notices.load() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_GE(notices.load(), 1);
  desk.watch({});
  const auto front = desk.foreground();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->window, static_cast<std::int64_t>(w));
  EXPECT_EQ(front->pid, static_cast<std::uint32_t>(game.pid));
  const auto client = desk.client_area(static_cast<std::int64_t>(w));
  ASSERT_TRUE(client);
  EXPECT_EQ(client->right - client->left, 200);
  EXPECT_TRUE(desk.monitor_of(static_cast<std::int64_t>(w)));
  EXPECT_FALSE(desk.exclusive_fullscreen());
  XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False));
  XSync(display, False);
}

}  // namespace
}  // namespace quorin::games
