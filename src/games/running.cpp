#include "src/games/running.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "base/utf8.h"
#include "records/encoding.h"
#include "src/games/data_url.h"
#include "src/games/process_identity.h"
#include "src/games/watch.h"
#include "src/games/window_icon.h"

namespace quorin::games {

namespace {

// The program's own names (here and under Windows) and the system's shells; its own process is left
// out by its id as well, whatever it is called.
constexpr std::array<std::string_view, 5> kLeftOut{"app.exe", "quorin.exe", "explorer.exe", "quorin-preview.exe",
                                                   "quorin"};

bool own_process(desktop::GameDesktop& desktop, std::uint32_t pid) {
  const std::uint32_t shell = desktop.shell_pid();
  return pid == static_cast<std::uint32_t>(::getpid()) || (shell != 0 && pid == shell);
}

}  // namespace

std::string serialize(const std::vector<RunningGame>& games) {
  std::string out;
  records::JsonWriter w(out);
  w.begin_array();
  for (const auto& game : games) {
    w.begin_object().key("exe").put(game.exe).key("title").put(game.title);
    if (game.icon) w.key("icon").put(*game.icon);
    w.end_object();
  }
  w.end_array();
  return out;
}

std::vector<RunningGame> list_running_games(desktop::GameDesktop& desktop) {
  std::map<std::uint32_t, std::string> names;
  for (const auto& process : desktop.processes().value_or(std::vector<desktop::ProcessEntry>{}))
    if (!process.name.empty()) names.emplace(process.pid, lower_case(process.name));
  struct Kept {
    std::string title;
    std::uint32_t pid;
    std::optional<std::vector<std::uint8_t>> icon;
  };
  std::vector<Kept> kept;
  for (const auto& window : desktop.game_windows().windows) {
    if (!eligible(window) || window.title.empty()) continue;
    const auto pid = window_process_id(desktop, window);
    if (pid == 0 || own_process(desktop, pid)) continue;
    kept.push_back({window.title, pid, window_icon_png(desktop, window.handle)});
  }
  std::vector<RunningGame> out;
  std::set<std::string> used;
  for (auto& window : kept) {
    auto name = names.find(window.pid);
    if (name == names.end() || std::ranges::count(kLeftOut, name->second) > 0 || !used.insert(name->second).second)
      continue;
    RunningGame game{name->second, std::string(utf8::trim_white_space(window.title)), std::nullopt};
    if (window.icon) game.icon = png_data_url(*window.icon);
    out.push_back(std::move(game));
  }
  std::ranges::stable_sort(out, {}, [](const RunningGame& game) { return lower_case(game.title); });
  return out;
}

bool serve_list_requests(channel::Receiver<ListRequest>& requests, std::chrono::milliseconds limit,
                         desktop::GameDesktop& desktop, const EmitRunning& emit) {
  if (!requests.receive(limit)) return false;
  while (requests.receive(std::chrono::milliseconds(0))) {
  }
  emit(list_running_games(desktop));
  return true;
}

void running_list_thread_main(channel::Receiver<ListRequest> requests, desktop::GameDesktop& desktop,
                              const EmitRunning& emit) {
  while (true) (void)serve_list_requests(requests, std::chrono::hours(1), desktop, emit);
}

}  // namespace quorin::games
