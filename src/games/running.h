#pragma once
// The applications running now, for the page's "add a game": one entry per executable that shows a
// visible, titled top-level window (the front-most one), with its title and icon, the program's own
// and the desktop's left out, sorted by the lower-cased title. Requests that arrive during a
// listing cause exactly one more.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "platform/desktop/game_desktop.h"

namespace quorin::games {

struct RunningGame {
  std::string exe;
  std::string title;
  std::optional<std::string> icon;  // left out of the written form when none
  bool operator==(const RunningGame&) const = default;
};
std::string serialize(const std::vector<RunningGame>& games);

std::vector<RunningGame> list_running_games(desktop::GameDesktop& desktop);

struct ListRequest {};

using EmitRunning = std::function<void(const std::vector<RunningGame>&)>;

// Waits at most `limit` for a request; then drops every request already waiting and lists once.
// False when no request came.
bool serve_list_requests(channel::Receiver<ListRequest>& requests, std::chrono::milliseconds limit,
                         desktop::GameDesktop& desktop, const EmitRunning& emit);

// The worker's body: serves requests for the life of the process.
void running_list_thread_main(channel::Receiver<ListRequest> requests, desktop::GameDesktop& desktop,
                              const EmitRunning& emit);

}  // namespace quorin::games
